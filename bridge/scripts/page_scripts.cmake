# The page scripts of the bridge: .js files embedded into the bridge library,
# and the code that puts them in order (page_scripts.cpp).
set(HALVEX_PAGE_SCRIPTS_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(halvex_page_scripts target)
  set(dir "${HALVEX_PAGE_SCRIPTS_DIR}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_page_scripts.cpp")
  bridge_embed_text("${out}" bridge::scripts::embedded
    "kMarker=${dir}/marker.js"
    "kTransport=${dir}/transport.js"
    "kPayloadEncoder=${dir}/payload_encoder.js"
    "kMetadata=${dir}/metadata.js"
    "kFreezePrototype=${dir}/freeze_prototype.js"
    "kPattern=${dir}/pattern.js"
    "kPatternDispatch=${dir}/pattern_dispatch.js"
    "kCore=${dir}/core.js"
    "kPrintOverride=${dir}/print_override.js"
    "kDragRegion=${dir}/drag_region.js"
    "kZoomKeys=${dir}/zoom_keys.js")
  target_sources(${target} PRIVATE "${dir}/page_scripts.cpp" "${out}")
endfunction()
