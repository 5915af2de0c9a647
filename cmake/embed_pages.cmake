# velstrand_embed_pages(OUT_VAR WEB_DIR PAGE...)
#
# Builds the embed_pages generator and adds a rule that compresses the pages
# (paths such as "/index.html", relative to WEB_DIR, in table order) into
# ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_pages.cpp. OUT_VAR receives
# that path; add it to a target that has app/ on its include path (the
# generated file includes "embedded_pages.h"). A changed page regenerates it.

pkg_check_modules(EMBED_PAGES_GLIB REQUIRED IMPORTED_TARGET glib-2.0)

function(velstrand_embed_pages OUT_VAR WEB_DIR)
  if(NOT IS_ABSOLUTE "${WEB_DIR}")
    set(WEB_DIR "${CMAKE_CURRENT_SOURCE_DIR}/${WEB_DIR}")
  endif()

  if(NOT TARGET embed_pages)
    # Runs on the build machine; a cross build needs a host-built copy instead.
    add_executable(embed_pages "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/embed_pages.cpp")
    target_compile_features(embed_pages PRIVATE cxx_std_20)
    target_include_directories(embed_pages PRIVATE
        "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../vemmel/include")
    target_link_libraries(embed_pages PRIVATE PkgConfig::BROTLI_ENC PkgConfig::EMBED_PAGES_GLIB)
  endif()

  set(page_files "")
  foreach(page IN LISTS ARGN)
    list(APPEND page_files "${WEB_DIR}${page}")
  endforeach()

  set(generated "${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_pages.cpp")
  add_custom_command(
    OUTPUT "${generated}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated"
    COMMAND embed_pages "${generated}" "${WEB_DIR}" ${ARGN}
    DEPENDS ${page_files} embed_pages
    COMMENT "Embedding the front-end pages of ${WEB_DIR}"
    VERBATIM)

  set(${OUT_VAR} "${generated}" PARENT_SCOPE)
endfunction()
