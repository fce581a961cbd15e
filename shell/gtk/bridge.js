// The page-script bridge, installed at the start of every top-level document.
// Calls travel as DOM events of this document to a relay in an isolated world,
// which alone can reach the native side; frames have no way in.
(function () {
  'use strict';
  if (window.__TAVRO_BRIDGE__) return;
  const REQUEST = 'tavro-bridge-request';
  const RESPONSE = 'tavro-bridge-response';
  const pending = new Map();
  let nextId = 1;

  document.addEventListener(RESPONSE, function (event) {
    let answer;
    try {
      answer = JSON.parse(event.detail);
    } catch (e) {
      return;
    }
    const waiter = pending.get(answer.id);
    if (!waiter) return;
    pending.delete(answer.id);
    if (answer.ok) waiter.resolve(answer.value === undefined ? null : answer.value);
    else waiter.reject(answer.error);
  });

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      const id = nextId++;
      let payload;
      try {
        payload = JSON.stringify({ id: id, cmd: String(command), args: args === undefined ? {} : args });
      } catch (e) {
        reject('invalid arguments for command ' + String(command) + ': ' + String(e));
        return;
      }
      pending.set(id, { resolve: resolve, reject: reject });
      document.dispatchEvent(new CustomEvent(REQUEST, { detail: payload }));
    });
  }

  const api = Object.freeze({ invoke: invoke });
  Object.defineProperty(window, '__TAVRO_BRIDGE__', { value: api });
  Object.defineProperty(window, 'TavroShell', { value: Object.freeze({ invoke: invoke, core: api }) });
  Object.defineProperty(window, 'isTavroShell', { value: true });

  // Elements marked data-drag-region move the window when pressed themselves
  // (not through a child), and a double-click toggles the window's maximised state.
  window.addEventListener('mousedown', function (event) {
    const target = event.target;
    if (event.button !== 0 || !(target instanceof Element) || !target.hasAttribute('data-drag-region')) return;
    invoke(event.detail >= 2 ? 'window.toggle_maximize' : 'window.start_dragging').catch(function () {});
  }, true);
})();
