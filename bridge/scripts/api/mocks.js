// mocks: doubles for page tests. They replace what the namespaces call
// (invoke, callbacks, metadata, convertFileSrc); the page's bridge itself
// stays as it is.

function mockIPC(handler) {
  mocked.ipc = async (cmd, args, options) => handler(cmd, args, options);
}

// The current window and web view get the first label; the others are the
// rest of the windows the page is told about.
function mockWindows(current, ...additionalWindows) {
  mocked.metadata = {
    currentWindow: { label: current },
    currentWebview: { windowLabel: current, label: current },
    windows: [current, ...additionalWindows],
  };
}

function mockConvertFileSrc(osName) {
  mocked.convertFileSrc = (filePath, protocol = "asset") => {
    const path = encodeURIComponent(filePath);
    return osName === "windows" || osName === "android"
      ? `http://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`;
  };
}

function clearMocks() {
  mocked.ipc = null;
  mocked.convertFileSrc = null;
  mocked.metadata = null;
  mocked.callbacks.clear();
}

const mocks = Object.freeze({ clearMocks, mockConvertFileSrc, mockIPC, mockWindows });
