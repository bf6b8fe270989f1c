# Folder list files, result export and the settings dialog.
hm_core_test(list_file_parse_test ${CMAKE_CURRENT_LIST_DIR}/list_file_parse_test.cpp)
hm_core_test(export_format_test ${CMAKE_CURRENT_LIST_DIR}/export_format_test.cpp)

hm_qt_test(list_files_test ${CMAKE_CURRENT_LIST_DIR}/list_files_test.cpp)
hm_qt_test(result_export_test ${CMAKE_CURRENT_LIST_DIR}/result_export_test.cpp)
hm_qt_test(settings_dialog_test ${CMAKE_CURRENT_LIST_DIR}/settings_dialog_test.cpp)
set_target_properties(list_files_test result_export_test settings_dialog_test PROPERTIES AUTOMOC ON)

# Not a test: draws the settings dialog for the README's pictures.
add_executable(render_settings_dialog ${CMAKE_CURRENT_LIST_DIR}/render_settings_dialog.cpp)
target_link_libraries(render_settings_dialog PRIVATE hm_qt)
target_include_directories(render_settings_dialog PRIVATE ${CMAKE_SOURCE_DIR}/tests)
hm_qt_program(render_settings_dialog)
if(WIN32) # built by scripts/render_windows_screenshots.sh when it runs
  set_target_properties(render_settings_dialog PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
