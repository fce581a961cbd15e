// Runs at the start of every portal page, in its top frame, before any script of the page.
// It tells the page it runs in the desktop app, routes printing and new windows to the
// native side through action URLs, and hides what makes no sense outside a browser.
// Wrapped so that it adds no globals beyond the ones it means to define.
(function () {
  'use strict';

  var win = window;

  win.__IS_MAC_APP__ = true;
  win.__TAVRO_APP__ = true;
  win.isTavroShell = true;

  // Printing goes through the bridge; without one it does nothing.
  win.print = function () {
    try {
      var internal = win.__TAVRO_BRIDGE__;
      if (internal && typeof internal.invoke === 'function') {
        return internal.invoke('webview.print', {});
      }
    } catch (e) {
      // The public invoke below is the fallback.
    }
    try {
      var shell = win.TavroShell;
      if (shell) {
        var space = shell.core && typeof shell.core.invoke === 'function' ? shell.core : shell;
        if (typeof space.invoke === 'function') {
          return space.invoke('print_portal', { portal: '' });
        }
      }
    } catch (e) {
      console.warn('print invoke error:', e);
    }
    return undefined;
  };

  // The navigation hook cancels action URLs and carries them out.
  function sendTavroAction(action, param) {
    try {
      var value = param === undefined || param === null ? '' : String(param);
      win.location.href = 'tavro-action://' + action + '?url=' + encodeURIComponent(value);
    } catch (e) {
      console.warn('sendTavroAction error:', e);
    }
  }
  win.sendTavroAction = sendTavroAction;
  win.sendMyrtaluneAction = sendTavroAction;

  // Sends the action for a URL the desktop app opens itself; false when it opens nothing.
  function routeToNative(text) {
    if (text.indexOf('#product-edit') !== -1) {
      sendTavroAction('product-edit', text);
      return true;
    }
    if (text.indexOf('//') === 0) {
      sendTavroAction('open-url', 'https:' + text);
      return true;
    }
    if (text.indexOf('http://') === 0 || text.indexOf('https://') === 0) {
      sendTavroAction('open-url', text);
      return true;
    }
    return false;
  }

  function ignore() {}

  win.open = function (url) {
    if (typeof url === 'string' && url !== '' && routeToNative(url.trim())) {
      return { close: ignore, focus: ignore };
    }
    // Pages often open an empty window and then set its location; that must still arrive.
    return {
      _loc: '',
      get location() {
        return this._loc;
      },
      set location(value) {
        this._loc = value;
        if (typeof value === 'string' && value !== '') {
          routeToNative(value.trim());
        }
      },
      opener: null,
      close: ignore,
      focus: ignore
    };
  };

  // Opens the product editor: the hash is the text between the first "#" and the next.
  win.navigateToProductEdit = function (targetUrl) {
    try {
      var text = targetUrl === undefined || targetUrl === null ? '' : String(targetUrl);
      var start = text.indexOf('#');
      var hash = text;
      if (start !== -1) {
        var end = text.indexOf('#', start + 1);
        hash = end === -1 ? text.slice(start + 1) : text.slice(start + 1, end);
      }
      win.location.hash = hash;
      if (typeof win.handleHash === 'function') {
        win.handleHash();
      } else {
        win.dispatchEvent(new HashChangeEvent('hashchange'));
      }
    } catch (e) {
      console.warn('navigateToProductEdit error:', e);
    }
  };

  var STYLE_ID = 'tavro-mac-app-style';
  var STYLE_TEXT =
    '#saDownloadAppBtn, .sa-sidebar-download-card, .sa-app-download-cta, #saDownloadAppsModal ' +
    '{ display: none !important; }\n' +
    '.sa-header { padding-top: 6px !important; }\n';

  // Repeated as the page loads: the page may rewrite the root's classes in between.
  function injectStyle() {
    var root = document.documentElement;
    if (!root) {
      return;
    }
    root.classList.add('is-mac-app', 'is-desktop-app');
    if (!document.getElementById(STYLE_ID)) {
      var style = document.createElement('style');
      style.id = STYLE_ID;
      style.textContent = STYLE_TEXT;
      (document.head || root).appendChild(style);
    }
  }

  injectStyle();
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', injectStyle);
  }
  win.addEventListener('load', injectStyle);
})();
