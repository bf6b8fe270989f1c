# The program's own page, a guide for its users (docs/user-guide.md, not the
# README, which is for those who build it), built with the pictures into the
# build tree's doc/ (where a program in bin/ finds it) and installed with the
# program. Sets _hm_page and _hm_pictures.
find_program(HOLLOWMERE_CMARK cmark-gfm REQUIRED)
file(GLOB _hm_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
set(_hm_page ${HOLLOWMERE_BUILD_DOC_DIR}/index.html)
set(_hm_page_dir ${PROJECT_SOURCE_DIR}/packaging/page)
add_custom_command(
  OUTPUT ${_hm_page}
  COMMAND ${CMAKE_COMMAND} -DCMARK=${HOLLOWMERE_CMARK} -DSOURCE=${PROJECT_SOURCE_DIR}/docs/user-guide.md
          -DTEMPLATE=${_hm_page_dir}/index.html.in -DOUT_DIR=${HOLLOWMERE_BUILD_DOC_DIR}
          -DPROJECT_VERSION=${PROJECT_VERSION} -P ${_hm_page_dir}/make_page.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/user-guide.md ${_hm_pictures} ${_hm_page_dir}/index.html.in
          ${_hm_page_dir}/make_page.cmake
  COMMENT "Building the program's page from the user's guide"
  VERBATIM)
