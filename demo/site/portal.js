// Shared by the demo portal pages: offers the hooks the workstation calls,
// shows on the page what arrived, and reports it to the server's log.
(function () {
  'use strict';
  const page = location.pathname;
  let sequence = 0;
  function report(kind, data) {
    const now = performance.now();
    // wall: the same moment as milliseconds since the epoch, comparable across processes.
    const entry = { page: page, kind: kind, data: data === undefined ? null : data, t: now, wall: performance.timeOrigin + now,
                    seq: ++sequence };
    try {
      fetch('/report', { method: 'POST', body: JSON.stringify(entry), keepalive: true });
    } catch (e) { /* the log is best effort */ }
    const list = document.getElementById('events');
    if (list) {
      const item = document.createElement('li');
      item.textContent = kind + (data === undefined ? '' : ': ' + JSON.stringify(data));
      list.prepend(item);
    }
  }
  window.demoReport = report;

  window.checkEcosystemAuth = function (flag) { report('activated', flag); };
  window.receiveEcosystemSync = function (token, user, csrf) { report('sync', { token: token, user: user, csrf: csrf }); };
  window.receiveEcosystemLogout = function () { report('logout'); };

  window.addEventListener('message', function (event) {
    const message = event.data;
    if (!message || (message.type !== 'TAVRO_AUTO_PASTE_ORDER' && message.type !== 'MYRTALUNE_AUTO_PASTE_ORDER')) return;
    const form = document.getElementById('orderText');
    if (form) form.value = message.text;
    report('order', { type: message.type, text: message.text });
  });

  document.addEventListener('visibilitychange', function () { report('visibility', document.visibilityState); });
  window.addEventListener('resize', function () { report('size', { width: innerWidth, height: innerHeight }); });
  window.addEventListener('load', function () {
    const storage = ['mx_session_token', 'mx_auth_token', 'saas_active_shop'].filter(function (k) {
      try { return localStorage.getItem(k) !== null; } catch (e) { return false; }
    });
    // A signed-in portal page keeps its session in web storage.
    if (page !== '/login.html') {
      try {
        localStorage.setItem('mx_session_token', 'session-' + page);
        localStorage.setItem('mx_auth_token', 'auth-' + page);
        localStorage.setItem('saas_active_shop', 'shop-1');
      } catch (e) { /* storage may be unavailable */ }
    }
    report('loaded', {
      flags: { mac: window.__IS_MAC_APP__ === true, app: window.__TAVRO_APP__ === true },
      visibility: document.visibilityState,
      classes: document.documentElement.className,
      storage: storage
    });
  });
})();
