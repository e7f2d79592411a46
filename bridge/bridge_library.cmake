# Defines the bridge library under a given name, so that the fuzzers can build
# an instrumented copy next to the shell's own.
find_package(Boost 1.81 CONFIG REQUIRED COMPONENTS json)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BRIDGE_GLIB REQUIRED IMPORTED_TARGET glib-2.0)

set(HALVEX_BRIDGE_DIR "${CMAKE_CURRENT_LIST_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/scripts/page_scripts.cmake")

# bridge_embed_text(<output .cpp> <namespace> <symbol>=<file> ...): embeds text
# files as std::string_view constants, regenerated when a file changes.
function(bridge_embed_text output namespace)
  set(entries "")
  set(files "")
  foreach(entry IN LISTS ARGN)
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    list(APPEND files "${path}")
    list(APPEND entries "${entry}")
  endforeach()
  string(REPLACE ";" "|" entries_arg "${entries}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DOUT=${output}" "-DNAMESPACE=${namespace}" "-DENTRIES=${entries_arg}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_text.cmake"
    DEPENDS ${files} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_text.cmake"
    COMMENT "Embedding ${namespace} texts"
    VERBATIM)
endfunction()

function(halvex_bridge_library name)
  set(data_cpp "${CMAKE_CURRENT_BINARY_DIR}/${name}_permission_data.cpp")
  bridge_embed_text("${data_cpp}" bridge::embedded
    "kPermissionCatalogues=${HALVEX_BRIDGE_DIR}/permissions/catalogues.json"
    "kPermissionGrants=${HALVEX_BRIDGE_DIR}/permissions/grants.json")
  set(sources answer bridge call channel dispatcher headers invoke_key json origin pages permission_set plugin_listeners
      posted_message scheme_request)
  list(TRANSFORM sources PREPEND "${HALVEX_BRIDGE_DIR}/")
  list(TRANSFORM sources APPEND ".cpp")
  add_library(${name} STATIC ${sources} "${data_cpp}")
  get_filename_component(root "${HALVEX_BRIDGE_DIR}/.." ABSOLUTE)
  target_include_directories(${name} PUBLIC "${root}")
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_link_libraries(${name} PUBLIC Boost::json PkgConfig::BRIDGE_GLIB)
  halvex_page_scripts(${name})
endfunction()
