# Folder list files and result export: the pure parsing and formatting live in
# the Qt-free core, the commands that show dialogs in the Qt library.
target_sources(hm_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/list_file_parse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export_format.cpp
)
target_sources(hm_qt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/list_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_export.cpp
)
