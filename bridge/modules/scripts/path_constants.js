// The path module's page script: the separators of this desktop's paths.
window.__HALVEX_INTERNALS__.plugins.path = Object.freeze({ sep: "/", delimiter: ":" });
