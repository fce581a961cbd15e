# Script mode helper of tavro_embed_text: writes the file as a raw string literal.
file(READ "${IN}" text)
string(FIND "${text}" ")tavro_embed\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw string delimiter")
endif()
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; edit that file instead.\n#pragma once\n#include <string_view>\n"
  "inline constexpr std::string_view ${NAME} = R\"tavro_embed(${text})tavro_embed\";\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
