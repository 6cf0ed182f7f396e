# zt_add_pde_bundle(NAME
#     SOURCES file...            sources of the plug-in library
#     INFO_PLIST file            Info.plist template, configured with @ONLY
#                                (@ZT_BUNDLE_NAME@ and @ZT_BUNDLE_EXECUTABLE@ are set)
#     [RESOURCE_DIR dir]         folder whose contents become Contents/Resources
#     [LIBRARIES lib...]         extra libraries to link (zplatform is always linked)
#     [OUTPUT_DIR dir]           where NAME.plugin is built (default ${CMAKE_BINARY_DIR}/PlugIns)
#     [NO_INSTALL])              keep it out of the install (test fixtures)
#
# Builds the bundle folder NAME.plugin/Contents/{Info.plist, Linux/NAME.so, Resources/} and
# installs it under ZT_PLUGIN_DIR. The library is built with hidden visibility, so it exports
# only the entry point that ZP_BUNDLE_CLASSES defines; two bundles with same-named classes or
# functions therefore live side by side in one process.
function(zt_add_pde_bundle NAME)
  cmake_parse_arguments(ARG "NO_INSTALL" "INFO_PLIST;RESOURCE_DIR;OUTPUT_DIR" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${CMAKE_BINARY_DIR}/PlugIns)
  endif()
  if(NOT ARG_INFO_PLIST)
    message(FATAL_ERROR "zt_add_pde_bundle(${NAME}): INFO_PLIST is required")
  endif()
  set(bundle ${ARG_OUTPUT_DIR}/${NAME}.plugin)

  # The private library as seen from the installed bundle's Contents/Linux folder.
  zt_install_relative(rel "${ZT_PLUGIN_DIR}/${NAME}.plugin/Contents/Linux" "${ZT_PRIVATE_LIB_DIR}")
  if(IS_ABSOLUTE "${rel}")
    set(rpath "${rel}")
  else()
    set(rpath "$ORIGIN/${rel}")
  endif()
  add_library(${NAME} MODULE ${ARG_SOURCES})
  set_target_properties(${NAME} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/Linux
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    INSTALL_RPATH "${rpath}")
  target_link_libraries(${NAME} PRIVATE zplatform ${ARG_LIBRARIES})
  # Symbols of static libraries linked in stay private to the bundle too.
  target_link_options(${NAME} PRIVATE -Wl,--exclude-libs,ALL)

  set(ZT_BUNDLE_NAME ${NAME})
  set(ZT_BUNDLE_EXECUTABLE ${NAME})
  configure_file(${ARG_INFO_PLIST} ${bundle}/Contents/Info.plist @ONLY)

  if(ARG_RESOURCE_DIR)
    get_filename_component(res_dir ${ARG_RESOURCE_DIR} ABSOLUTE)
    file(GLOB_RECURSE res_files CONFIGURE_DEPENDS ${res_dir}/*)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.resources.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${res_dir} ${bundle}/Contents/Resources
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${res_files}
      COMMENT "Copying the resources of ${NAME}.plugin")
    add_custom_target(${NAME}_resources DEPENDS ${stamp})
    add_dependencies(${NAME} ${NAME}_resources)
  endif()

  if(NOT ARG_NO_INSTALL)
    install(TARGETS ${NAME} LIBRARY DESTINATION ${ZT_PLUGIN_DIR}/${NAME}.plugin/Contents/Linux)
    install(FILES ${bundle}/Contents/Info.plist DESTINATION ${ZT_PLUGIN_DIR}/${NAME}.plugin/Contents)
    if(ARG_RESOURCE_DIR)
      install(DIRECTORY ${res_dir}/ DESTINATION ${ZT_PLUGIN_DIR}/${NAME}.plugin/Contents/Resources)
    endif()
  endif()
endfunction()
