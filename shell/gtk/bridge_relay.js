// Relay of the page-script bridge. It runs in an isolated world of the top
// frame only, where the native message handler lives. Its request listener is
// the first one on the window, and it stops each request there, so no other
// listener of the page sees a call's id.
(function () {
  'use strict';
  const handler = window.webkit.messageHandlers.tavroBridge;
  function answer(message) {
    document.dispatchEvent(new CustomEvent('tavro-bridge-response', { detail: JSON.stringify(message) }));
  }
  function errorText(error) {
    return String(error && error.message !== undefined ? error.message : error);
  }
  window.addEventListener('tavro-bridge-request', function (event) {
    event.stopImmediatePropagation();
    const payload = event.detail;
    if (typeof payload !== 'string') return;
    let id;
    try {
      id = JSON.parse(payload).id;
    } catch (e) {
      return;
    }
    if (typeof id !== 'string') return;
    let sent;
    try {
      sent = handler.postMessage(payload);
    } catch (e) {
      answer({ id: id, ok: false, error: errorText(e) });
      return;
    }
    sent.then(
      function (value) { answer({ id: id, ok: true, value: value }); },
      function (error) { answer({ id: id, ok: false, error: errorText(error) }); });
  }, true);
})();
