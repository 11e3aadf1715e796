# Lays out share/trovane/ in the build tree exactly as it is installed.
if(TROVANE_RELEASE_BUILD)
  set(TROVANE_MAIN_BUNDLE_ID "${TROVANE_RELEASE_BUNDLE_ID}")
else()
  set(TROVANE_MAIN_BUNDLE_ID "${TROVANE_RELEASE_BUNDLE_ID}.dev")
endif()

set(TROVANE_CORE_BUNDLE_DIR ${TROVANE_SHARE_DIR}/Trovane_TrovaneCore.bundle)
file(MAKE_DIRECTORY ${TROVANE_CORE_BUNDLE_DIR})
configure_file(${PROJECT_SOURCE_DIR}/core/resources/Release.json.in ${TROVANE_CORE_BUNDLE_DIR}/Release.json @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/core/resources/Info.plist.in ${TROVANE_SHARE_DIR}/Info.plist @ONLY)
# English.json is copied on every build so an edited table reaches the tests.
add_custom_target(trovane_core_bundle ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          ${PROJECT_SOURCE_DIR}/core/resources/Trovane_TrovaneCore.bundle/English.json
          ${TROVANE_CORE_BUNDLE_DIR}/English.json
  COMMENT "Copying the English text table")

install(FILES ${TROVANE_CORE_BUNDLE_DIR}/Release.json
              ${PROJECT_SOURCE_DIR}/core/resources/Trovane_TrovaneCore.bundle/English.json
        DESTINATION share/trovane/Trovane_TrovaneCore.bundle)
install(FILES ${TROVANE_SHARE_DIR}/Info.plist DESTINATION share/trovane)
