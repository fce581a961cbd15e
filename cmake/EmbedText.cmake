# tavro_embed_text(OUT <header> NAME <identifier> FILE <text file>)
# Generates a header that defines the file's text as a std::string_view constant,
# so scripts that run in pages stay readable files in the tree.
function(tavro_embed_text)
  cmake_parse_arguments(E "" "OUT;NAME;FILE" "" ${ARGN})
  add_custom_command(
    OUTPUT ${E_OUT}
    COMMAND ${CMAKE_COMMAND} -DIN=${E_FILE} -DOUT=${E_OUT} -DNAME=${E_NAME}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_text_run.cmake
    DEPENDS ${E_FILE} ${CMAKE_SOURCE_DIR}/cmake/embed_text_run.cmake
    COMMENT "Embedding ${E_FILE}"
    VERBATIM)
endfunction()
