# The page bridge on WebKitGTK: the "ipc" scheme, the web-view layer's page
# scripts, and, in test and bench builds only, the test hooks.
option(HALVEX_TEST_HOOKS
  "Install the echo module and trust the page tests' certificate (test and bench builds; never shipped)" OFF)

set(_gtk_dir "${CMAKE_CURRENT_LIST_DIR}")
set(_gtk_scripts_cpp "${CMAKE_CURRENT_BINARY_DIR}/gtk_page_scripts.cpp")
bridge_embed_text("${_gtk_scripts_cpp}" platform::gtk::embedded
  "kWindowIpc=${_gtk_dir}/scripts/window_ipc.js"
  "kMessageRelay=${_gtk_dir}/scripts/message_relay.js")
target_sources(seat_gtk PRIVATE "${_gtk_dir}/page_bridge.cpp" "${_gtk_dir}/ipc_scheme.cpp" "${_gtk_scripts_cpp}")

if(HALVEX_TEST_HOOKS)
  # A certificate for 127.0.0.1 made for this build tree: only this build
  # trusts it, and the page tests' https server serves it.
  set(HALVEX_TEST_TLS_DIR "${CMAKE_BINARY_DIR}/test-tls" CACHE INTERNAL "")
  if(NOT EXISTS "${HALVEX_TEST_TLS_DIR}/cert.pem")
    find_program(OPENSSL openssl REQUIRED)
    file(MAKE_DIRECTORY "${HALVEX_TEST_TLS_DIR}")
    execute_process(
      COMMAND "${OPENSSL}" req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes
              -keyout "${HALVEX_TEST_TLS_DIR}/key.pem" -out "${HALVEX_TEST_TLS_DIR}/cert.pem"
              -days 3650 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1
      RESULT_VARIABLE _tls_status OUTPUT_QUIET ERROR_QUIET)
    if(NOT _tls_status EQUAL 0)
      message(FATAL_ERROR "openssl could not make the test certificate")
    endif()
  endif()
  set(_hooks_cpp "${CMAKE_CURRENT_BINARY_DIR}/test_hooks_certificate.cpp")
  bridge_embed_text("${_hooks_cpp}" platform::gtk::test_hooks::embedded
    "kTestCertificate=${HALVEX_TEST_TLS_DIR}/cert.pem")
  target_sources(seat_gtk PRIVATE "${_gtk_dir}/test_hooks.cpp" "${_hooks_cpp}")
  target_compile_definitions(seat_gtk PRIVATE HALVEX_TEST_HOOKS)
endif()
