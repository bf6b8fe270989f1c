# Folder list files and result export: the pure parsing and formatting live in
# the Qt-free core, the commands that show dialogs in the Qt library.
target_sources(hm_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/list_file_parse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export_format.cpp
)
if(WIN32)
  # Lists are read on the ANSI code page there.
  target_sources(hm_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/list_file_encoding_win32.cpp)
endif()
target_sources(hm_qt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/list_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_export.cpp
)
