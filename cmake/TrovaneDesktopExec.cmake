# The Exec and TryExec values of a desktop entry that starts the program by its full path, for
# the menu entry written at install time, when the prefix is known. A launcher that follows the
# Desktop Entry rules reads back exactly the path, whatever it holds (spaces, quotes, "$", "%",
# backslashes, line breaks). The login entry is written at run time by DesktopEntryExec, which
# follows the same rules; its tests run this file to hold the two to one result.
#
# As a script:  cmake -D program=PATH -D output=FILE -P TrovaneDesktopExec.cmake
# writes the Exec value, a line break and the TryExec value to FILE.

# The string-level escapes every desktop-entry value takes.
function(trovane_desktop_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Exec for one program without arguments: quoted when the path holds a reserved character, with
# '"', '`', '$' and '\' escaped inside the quotes; "%" doubled (a field code starts with it).
function(trovane_desktop_exec out program)
  set(argument "${program}")
  string(REGEX MATCH "[ \t\n\"'\\\\><~|&;$*?#()`]" reserved "${argument}")
  if(argument STREQUAL "" OR NOT reserved STREQUAL "")
    string(REPLACE "\\" "\\\\" argument "${argument}")
    string(REPLACE "\"" "\\\"" argument "${argument}")
    string(REPLACE "`" "\\`" argument "${argument}")
    string(REPLACE "$" "\\$" argument "${argument}")
    set(argument "\"${argument}\"")
  endif()
  string(REPLACE "%" "%%" argument "${argument}")
  # Launchers look for the program before they expand "%%", so a path with "%" is never found:
  # env, which is always there, starts it instead.
  string(FIND "${program}" "%" percent)
  if(NOT percent EQUAL -1)
    set(argument "/usr/bin/env ${argument}")
  endif()
  trovane_desktop_string(value "${argument}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED program AND DEFINED output)
  trovane_desktop_exec(exec "${program}")
  trovane_desktop_string(try_exec "${program}")
  file(WRITE "${output}" "${exec}\n${try_exec}")
endif()
