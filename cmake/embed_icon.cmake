# velstrand_embed_icon(OUT_VAR ICO_FILE)
#
# Builds the embed_icon generator and adds a rule that turns the first image of
# ICO_FILE into ${CMAKE_CURRENT_BINARY_DIR}/generated/default_window_icon.cpp.
# OUT_VAR receives that path; add it to a target that has app/ on its include
# path (the generated file includes "icon_data.h").

function(velstrand_embed_icon OUT_VAR ICO_FILE)
  if(NOT IS_ABSOLUTE "${ICO_FILE}")
    set(ICO_FILE "${CMAKE_CURRENT_SOURCE_DIR}/${ICO_FILE}")
  endif()

  if(NOT TARGET embed_icon)
    # Runs on the build machine; a cross build needs a host-built copy instead.
    add_executable(embed_icon "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/embed_icon.cpp")
    target_compile_features(embed_icon PRIVATE cxx_std_20)
  endif()

  set(generated "${CMAKE_CURRENT_BINARY_DIR}/generated/default_window_icon.cpp")
  add_custom_command(
    OUTPUT "${generated}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated"
    COMMAND embed_icon "${ICO_FILE}" "${generated}"
    DEPENDS "${ICO_FILE}" embed_icon
    COMMENT "Embedding the default window icon from ${ICO_FILE}"
    VERBATIM)

  set(${OUT_VAR} "${generated}" PARENT_SCOPE)
endfunction()
