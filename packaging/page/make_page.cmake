# Builds the program's own page from the user's guide and the pictures beside it.
#   cmake -DCMARK=... -DSOURCE=... -DTEMPLATE=... -DOUT_DIR=... -DPROJECT_VERSION=... -P make_page.cmake
execute_process(
  COMMAND ${CMARK} --extension table --extension autolink --extension strikethrough ${SOURCE}
  OUTPUT_VARIABLE HM_PAGE_BODY
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmark-gfm failed on ${SOURCE}")
endif()
# The pictures sit beside the guide, and beside the page.
get_filename_component(source_dir ${SOURCE} DIRECTORY)
file(GLOB pictures ${source_dir}/*.png)
file(MAKE_DIRECTORY ${OUT_DIR})
file(COPY ${pictures} DESTINATION ${OUT_DIR})
configure_file(${TEMPLATE} ${OUT_DIR}/index.html @ONLY)
