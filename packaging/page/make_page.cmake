# Builds the program's own page from the README and its pictures.
#   cmake -DCMARK=... -DREADME=... -DTEMPLATE=... -DOUT_DIR=... -DPROJECT_VERSION=... -P make_page.cmake
execute_process(
  COMMAND ${CMARK} --extension table --extension autolink --extension strikethrough ${README}
  OUTPUT_VARIABLE HM_PAGE_BODY
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmark-gfm failed on ${README}")
endif()
# The pictures sit beside the page.
string(REPLACE "src=\"docs/" "src=\"" HM_PAGE_BODY "${HM_PAGE_BODY}")
get_filename_component(readme_dir ${README} DIRECTORY)
file(GLOB pictures ${readme_dir}/docs/*.png)
file(MAKE_DIRECTORY ${OUT_DIR})
file(COPY ${pictures} DESTINATION ${OUT_DIR})
configure_file(${TEMPLATE} ${OUT_DIR}/index.html @ONLY)
