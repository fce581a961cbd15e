// Relay of the page-script bridge. It runs in an isolated world of the top
// frame only, where the native message handler lives.
(function () {
  'use strict';
  const handler = window.webkit.messageHandlers.tavroBridge;
  function answer(message) {
    document.dispatchEvent(new CustomEvent('tavro-bridge-response', { detail: JSON.stringify(message) }));
  }
  document.addEventListener('tavro-bridge-request', function (event) {
    const payload = event.detail;
    if (typeof payload !== 'string') return;
    let id;
    try {
      id = JSON.parse(payload).id;
    } catch (e) {
      return;
    }
    handler.postMessage(payload).then(
      function (value) { answer({ id: id, ok: true, value: value }); },
      function (error) { answer({ id: id, ok: false, error: String(error && error.message !== undefined ? error.message : error) }); });
  });
})();
