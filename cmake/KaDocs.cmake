# `cmake --build <build> --target docs`: the HTML reference of the public
# headers, from docs/Doxyfile.in, into <build>/docs/html. A Doxygen warning
# (an undocumented exported name, a broken reference) fails the target.
find_program(KA_DOXYGEN doxygen)
if(KA_DOXYGEN)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/docs/Doxyfile @ONLY)
  add_custom_target(docs
    COMMAND ${KA_DOXYGEN} ${PROJECT_BINARY_DIR}/docs/Doxyfile
    COMMAND ${CMAKE_COMMAND} -E echo "reference without warnings: ${PROJECT_BINARY_DIR}/docs/html/index.html"
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Doxygen reference of the public headers"
    VERBATIM)
endif()
