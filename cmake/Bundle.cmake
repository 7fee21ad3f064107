# The VST 3 bundle: Corvalune.vst3/Contents/x86_64-linux/Corvalune.so with the
# editor's images in Contents/Resources. Only GetPluginFactory, ModuleEntry and
# ModuleExit leave the shared object; everything linked in stays local.

set(CORVALUNE_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Corvalune.vst3"
    CACHE INTERNAL "The built Corvalune.vst3 bundle folder")
set(CORVALUNE_BUNDLE_BINARY "${CORVALUNE_BUNDLE_DIR}/Contents/x86_64-linux/Corvalune.so"
    CACHE INTERNAL "The built bundle's shared object")

add_library(Corvalune MODULE
  ${PROJECT_SOURCE_DIR}/framework/vst3/ModuleEntry.cpp
  ${PROJECT_SOURCE_DIR}/corvalune/CorvaluneEntry.cpp
)
target_link_libraries(Corvalune PRIVATE corvalune_effect corvalune_warnings)

set(_corvalune_exports "${PROJECT_SOURCE_DIR}/cmake/Corvalune.exports")
# The images travel inside the bundle; the folder exists even without any.
# Listing them as link dependencies relinks, and so recopies, when one changes.
file(GLOB _corvalune_images CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/img/*.png")
set_target_properties(Corvalune PROPERTIES
  PREFIX ""
  OUTPUT_NAME Corvalune
  SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY "${CORVALUNE_BUNDLE_DIR}/Contents/x86_64-linux"
  LINK_DEPENDS "${_corvalune_exports};${_corvalune_images}"
)
target_link_options(Corvalune PRIVATE
  -Wl,--exclude-libs,ALL
  -Wl,--no-undefined
  "-Wl,--version-script=${_corvalune_exports}"
)

# The bundle's identifier (set with the effect library, which looks its
# images up by it).
configure_file(${PROJECT_SOURCE_DIR}/cmake/Info.plist.in "${CORVALUNE_BUNDLE_DIR}/Contents/Info.plist" @ONLY)

set(_corvalune_resources "${CORVALUNE_BUNDLE_DIR}/Contents/Resources")
add_custom_command(TARGET Corvalune POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_corvalune_resources}"
  VERBATIM)
if(_corvalune_images)
  add_custom_command(TARGET Corvalune POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_corvalune_images} "${_corvalune_resources}/"
    VERBATIM)
endif()

install(DIRECTORY "${CORVALUNE_BUNDLE_DIR}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
