# Our own code builds with every warning as an error; third-party headers come in as system headers.
function(trovane_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 at -O3 reports a false overlap in std::string's operator+ on a literal and a
  # temporary ("x" + std::to_string(n)) as -Wrestrict (GCC bug 105329, fixed in 13). The idiom is
  # everywhere and correct, so that one warning is off for that compiler only.
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
  # With the sanitizers' instrumentation GCC reports uninitialized reads inside libstdc++'s own
  # std::regex and std::function that cannot happen (its manual warns of such false positives).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Turns on unity builds for the static libraries defined in a folder and its subfolders.
function(trovane_unity_libraries dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    trovane_unity_libraries(${subdir})
  endforeach()
endfunction()

# Precompiles the heavy, stable headers a test program's files share (GoogleTest, and Qt for the
# programs that run widgets).
function(trovane_precompile_test_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "" "")
  if(NOT TROVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  set(headers <gtest/gtest.h> <gmock/gmock.h> <algorithm> <filesystem> <functional> <map> <memory>
              <optional> <string> <string_view> <vector>)
  if(arg_QT)
    list(APPEND headers <QApplication> <QWidget> <QString> <QObject> <QTimer> <QPointer> <QImage>
                        <QPainter> <QMimeData> <QTest>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # With the headers precompiled, GCC 12 inlines std::string's copies into long test bodies and
  # then reports overruns and overflows of the short-string buffer that cannot happen (GCC bug
  # 105651, fixed in 13); the tests' own code is still checked by every other warning.
  target_compile_options(${target} PRIVATE
    "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds;-Wno-stringop-overflow>")
endfunction()

# Collects the sources of a folder tree (new files are picked up at the next build).
function(trovane_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The layers, lowest first, one top-level folder each: foundation/; platform/, its interfaces
# (platform/*.h) and below them nothing but the foundation, then its implementations (posix,
# memory, xkb, fake, qt, x11); core/, which sees only the interfaces: it is handed its services;
# app/, whose rooms trovane_check_rooms orders. An include reaches only down.
set(TROVANE_TOOLKIT_INCLUDES "Q[A-Za-z]+|X11/|xcb/|qt")
set(TROVANE_APP_INCLUDES "app/")
set(TROVANE_CORE_INCLUDES "core/")
set(TROVANE_IMPLEMENTATION_INCLUDES "platform/posix/|platform/memory/|platform/xkb/|platform/fake/|platform/qt/|platform/x11/")
set(TROVANE_PLATFORM_INCLUDES "platform/")

# Fails the configuration when a target's sources or headers include what its layer may not.
# FORBID names the groups above (TOOLKIT, APP, CORE, IMPLEMENTATION, PLATFORM). Headers are looked
# for under the folder that defines the target, or only under the subfolders named after
# HEADERS_IN when that folder holds other layers too ("." for the folder's own headers).
function(trovane_check_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FORBID;HEADERS_IN")
  set(alternatives)
  foreach(group ${arg_FORBID})
    if(NOT DEFINED TROVANE_${group}_INCLUDES)
      message(FATAL_ERROR "trovane_check_layer(${target}): no include group named ${group}")
    endif()
    list(APPEND alternatives "${TROVANE_${group}_INCLUDES}")
  endforeach()
  list(JOIN alternatives "|" forbidden)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(src_dir ${target} SOURCE_DIR)
  set(header_dirs ${src_dir})
  if(arg_HEADERS_IN)
    list(TRANSFORM arg_HEADERS_IN PREPEND ${src_dir}/ OUTPUT_VARIABLE header_dirs)
  endif()
  set(headers)
  foreach(dir ${header_dirs})
    if(dir STREQUAL "${src_dir}/.")
      # "." names the folder's own headers, without its subfolders.
      file(GLOB found CONFIGURE_DEPENDS ${src_dir}/*.h)
    else()
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.h)
    endif()
    list(APPEND headers ${found})
  endforeach()
  if(srcs STREQUAL "srcs-NOTFOUND")
    set(srcs)
  endif()
  list(TRANSFORM srcs PREPEND ${src_dir}/ REGEX "^[^/]")
  trovane_refuse_includes("(${forbidden})" "belongs to ${target}, whose layer may not include" ${srcs} ${headers})
endfunction()

# Fails the configuration when one of the files (ARGN) includes a path that starts with PATTERN
# (a regular expression); REASON follows the file's name in the message.
function(trovane_refuse_includes pattern reason)
  foreach(file ${ARGN})
    file(STRINGS ${file} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]${pattern}")
    if(hits)
      message(FATAL_ERROR "${file} ${reason}: ${hits}")
    endif()
  endforeach()
endfunction()

# The toolkit check alone (kept for callers that want only that).
function(trovane_forbid_toolkit_headers target)
  trovane_check_layer(${target} FORBID TOOLKIT ${ARGN})
endfunction()

# Orders the rooms (subfolders) of the calling folder, lowest first: a room's files may include
# only rooms of lower levels. Rooms joined by a comma share a level and include neither each other.
# A subfolder that holds code but is missing from the order fails the configuration too, so a
# new room has to take its place.
function(trovane_check_rooms)
  set(base ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH prefix ${PROJECT_SOURCE_DIR} ${base})
  set(every_room)
  foreach(level ${ARGN})
    string(REPLACE "," ";" rooms "${level}")
    list(APPEND every_room ${rooms})
  endforeach()
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${base} CONFIGURE_DEPENDS ${base}/*)
  foreach(entry ${entries})
    if(IS_DIRECTORY ${base}/${entry} AND NOT entry IN_LIST every_room)
      file(GLOB_RECURSE code CONFIGURE_DEPENDS ${base}/${entry}/*.h ${base}/${entry}/*.cpp)
      if(code)
        message(FATAL_ERROR "${prefix}/${entry} holds code but has no place in the order of ${prefix}'s rooms")
      endif()
    endif()
  endforeach()
  set(higher_levels ${ARGN})
  foreach(level ${ARGN})
    list(POP_FRONT higher_levels)
    string(REPLACE "," ";" rooms "${level}")
    set(out_of_reach)
    foreach(higher ${level} ${higher_levels})
      string(REPLACE "," ";" higher_rooms "${higher}")
      list(APPEND out_of_reach ${higher_rooms})
    endforeach()
    foreach(room ${rooms})
      set(forbidden ${out_of_reach})
      list(REMOVE_ITEM forbidden ${room})
      if(NOT forbidden)
        continue()
      endif()
      list(JOIN forbidden "|" alternatives)
      file(GLOB_RECURSE files CONFIGURE_DEPENDS ${base}/${room}/*.h ${base}/${room}/*.cpp)
      trovane_refuse_includes("${prefix}/(${alternatives})/"
        "is in the room ${prefix}/${room}, which may not include a room on its level or above" ${files})
    endforeach()
  endforeach()
endfunction()
