// The page-script bridge, installed at the start of every top-level document.
// Calls travel as DOM events of this document to a relay in an isolated world,
// which alone can reach the native side; frames have no way in.
//
// The relay takes each request event first and stops it, and this script takes
// each response event first and stops it, so other scripts of the page never
// see a call's id; ids are random, so a forged response cannot guess one.
(function () {
  'use strict';
  if (window.__TAVRO_BRIDGE__) return;
  const REQUEST = 'tavro-bridge-request';
  const RESPONSE = 'tavro-bridge-response';
  // Page script may replace globals later; the bridge keeps the originals.
  const apply = Reflect.apply;
  const PromiseCtor = Promise;
  const EventCtor = CustomEvent;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const stopImmediate = EventCtor.prototype.stopImmediatePropagation;
  const detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const toText = String;
  const wellFormed = String.prototype.toWellFormed;
  const random = crypto.getRandomValues.bind(crypto);
  const Words = Uint32Array;
  const doc = document;
  const pending = Object.create(null);

  function newId() {
    const words = random(new Words(4));
    return words[0] + '.' + words[1] + '.' + words[2] + '.' + words[3];
  }

  // Lone surrogates cannot travel as UTF-8; they become U+FFFD as in any text encoder.
  function wellFormedStrings(key, value) {
    return typeof value === 'string' && wellFormed ? apply(wellFormed, value, []) : value;
  }

  window.addEventListener(RESPONSE, function (event) {
    apply(stopImmediate, event, []);
    let answer;
    try {
      answer = parse(apply(detailOf, event, []));
    } catch (e) {
      return;
    }
    if (answer === null || typeof answer !== 'object' || typeof answer.id !== 'string') return;
    const waiter = pending[answer.id];
    if (!waiter) return;
    delete pending[answer.id];
    if (answer.ok) waiter.resolve(answer.value === undefined ? null : answer.value);
    else waiter.reject(answer.error);
  }, true);

  function invoke(command, args) {
    return new PromiseCtor(function (resolve, reject) {
      const id = newId();
      const kind = typeof args;
      if (kind === 'function' || kind === 'symbol' || kind === 'bigint') {
        reject('invalid arguments for command ' + toText(command) + ': not a JSON value');
        return;
      }
      let payload;
      try {
        payload = stringify({ id: id, cmd: toText(command), args: args === undefined ? {} : args }, wellFormedStrings);
      } catch (e) {
        reject('invalid arguments for command ' + toText(command) + ': ' + toText(e));
        return;
      }
      pending[id] = { resolve: resolve, reject: reject };
      apply(dispatch, doc, [new EventCtor(REQUEST, { detail: payload })]);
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
