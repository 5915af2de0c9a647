# vemmel_embed_text(OUT_VAR TEXT_FILE QUALIFIED_NAME)
#
# Adds a rule that turns TEXT_FILE into a C++ source defining
# `const std::string_view QUALIFIED_NAME` (for example
# "vemmel::detail::core_bridge_script") with the file's bytes, so nothing is
# read at run time. OUT_VAR receives the generated file's path.
#
# Run as a script (-P) it does the generating itself.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${TEXT_FILE}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REGEX REPLACE "::[^:]*$" "" namespace "${QUALIFIED_NAME}")
  string(REGEX REPLACE "^.*::" "" name "${QUALIFIED_NAME}")
  file(WRITE "${OUTPUT}"
    "// Generated from ${TEXT_FILE}; do not edit.\n"
    "#include <string_view>\n"
    "namespace ${namespace} {\n"
    "namespace {\n"
    "constexpr char embedded_bytes[] = {${bytes} '\\0'};\n"
    "}  // namespace\n"
    "extern const std::string_view ${name};\n"
    "const std::string_view ${name}(embedded_bytes, ${byte_count});\n"
    "}  // namespace ${namespace}\n")
  return()
endif()

set(VEMMEL_EMBED_TEXT_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(vemmel_embed_text OUT_VAR TEXT_FILE QUALIFIED_NAME)
  get_filename_component(stem "${TEXT_FILE}" NAME_WE)
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_${stem}_js.cpp")
  add_custom_command(
    OUTPUT "${generated}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated"
    COMMAND "${CMAKE_COMMAND}" -DTEXT_FILE=${TEXT_FILE} -DOUTPUT=${generated}
            -DQUALIFIED_NAME=${QUALIFIED_NAME} -P "${VEMMEL_EMBED_TEXT_SCRIPT}"
    DEPENDS "${TEXT_FILE}" "${VEMMEL_EMBED_TEXT_SCRIPT}"
    COMMENT "Embedding ${TEXT_FILE}"
    VERBATIM)
  set(${OUT_VAR} "${generated}" PARENT_SCOPE)
endfunction()
