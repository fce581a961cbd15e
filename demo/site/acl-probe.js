// Store Admin's probe of the command bridge: invokes every application command
// and the built-in print through each of the page's three entry points, and
// reports how each call ended. A portal page must be refused every time.
(function () {
  'use strict';
  const calls = [
    ['switch_portal', { portal: 'pay' }],
    ['reload_portal', { portal: 'admin' }],
    ['open_external', { portal: 'admin' }],
    ['open_url', { url: 'https://outside.example/acl' }],
    ['read_clipboard', {}],
    ['insert_order', { text: 'Rahim, Road 5, 01712345678' }],
    ['broadcast_ecosystem_auth', { token: 'acl-token', user: { name: 'acl' }, csrf: 'acl-csrf' }],
    ['broadcast_ecosystem_logout', {}],
    ['logout_or_switch_store', {}],
    ['open_admin_product_edit', { targetUrl: '/shop-admin.html#product-edit/9' }],
    ['toggle_fullscreen', {}],
    ['is_fullscreen', {}],
    ['start_drag', {}],
    ['print_portal', { portal: '' }],
    ['get_app_version', {}],
    ['webview.print', {}]
  ];
  const entries = {
    '__TAVRO_BRIDGE__.invoke': function () { return window.__TAVRO_BRIDGE__; },
    'TavroShell.invoke': function () { return window.TavroShell; },
    'TavroShell.core.invoke': function () { return window.TavroShell && window.TavroShell.core; }
  };

  function attempt(via, command, args) {
    return new Promise(function (resolve) {
      const outcome = { via: via, command: command };
      try {
        entries[via]().invoke(command, args).then(
          function (value) { outcome.resolved = value === undefined ? null : value; resolve(outcome); },
          function (error) { outcome.rejected = String(error); resolve(outcome); });
      } catch (e) {
        outcome.threw = String(e);
        resolve(outcome);
      }
    });
  }

  window.probeCommands = function () {
    const pending = [];
    Object.keys(entries).forEach(function (via) {
      calls.forEach(function (call) { pending.push(attempt(via, call[0], call[1])); });
    });
    return Promise.all(pending).then(function (outcomes) { window.demoReport('acl', outcomes); });
  };
})();
