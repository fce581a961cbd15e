// Shell controller: turns the header bar into the workspace's controls. Every effect
// is a native command; the native side calls back through setActiveTabUi after each
// portal switch, whatever started it. Only setActiveTabUi and switchPortal leave
// this closure.
(function () {
  'use strict';

  const STORAGE_KEY = 'tavro_ecosystem_active_tab';
  const RESTORE_DELAY_MS = 500;
  const CLIPBOARD_POLL_MS = 3000;
  const MIN_ORDER_LENGTH = 10;
  const IDLE_PILL_TEXT = 'Sniffer Active';
  const SWITCH_STORE_QUESTION = 'Switch store or log in with another account?';
  const TITLE_NOT_FULLSCREEN = 'Toggle Full Screen (Fn+F / ⌃⌘F)';
  const TITLE_FULLSCREEN = 'Exit Full Screen (Fn+F / ⌃⌘F)';
  // A Bangladeshi mobile number, with or without its country or trunk prefix, anywhere in the text.
  const PHONE_PATTERN = /(?:(?:\+?880|880|0)?1[3-9]\d{8})/;

  // A Map, so that only the three portal keys count and names such as "constructor" do not.
  const tabs = new Map([
    ['admin', document.getElementById('tabAdmin')],
    ['delivery', document.getElementById('tabDelivery')],
    ['pay', document.getElementById('tabPay')],
  ]);
  const snifferPill = document.getElementById('snifferPill');
  const snifferText = document.getElementById('snifferText');
  const fullscreenButton = document.getElementById('btnFullscreen');
  const fullscreenExpand = document.getElementById('svgFsExpand');
  const fullscreenCompress = document.getElementById('svgFsCompress');

  let activePortal = 'admin';
  let lastDetectedText = '';
  let pendingOrderText = '';

  function ignore() {}

  // Always a promise: without the bridge (the page opened outside the application)
  // every command resolves to null at once.
  function invoke(command, args) {
    let bridge;
    try {
      bridge = window.__TAVRO_BRIDGE__;
      if (!bridge || typeof bridge.invoke !== 'function') return Promise.resolve(null);
    } catch (e) {
      return Promise.resolve(null);
    }
    try {
      return bridge.invoke(command, args);
    } catch (e) {
      return Promise.reject(e);
    }
  }

  // For commands whose result nobody reads; their failures are not worth a message.
  function send(command, args) {
    invoke(command, args).catch(ignore);
  }

  function setActiveTabUi(name) {
    activePortal = name;
    tabs.forEach(function (tab, key) {
      if (tab) tab.classList.toggle('is-active', key === name);
    });
    try {
      window.localStorage.setItem(STORAGE_KEY, name);
    } catch (e) {
      // Without web storage the tab still changes; it is just not remembered.
    }
  }

  function switchPortal(name) {
    setActiveTabUi(name);
    send('switch_portal', { portal: name });
  }

  function updateFullscreenButton(isFullscreen) {
    if (fullscreenExpand && fullscreenCompress) {
      fullscreenCompress.style.display = isFullscreen ? 'block' : 'none';
      fullscreenExpand.style.display = isFullscreen ? 'none' : 'block';
    }
    if (fullscreenButton) {
      fullscreenButton.title = isFullscreen ? TITLE_FULLSCREEN : TITLE_NOT_FULLSCREEN;
    }
  }

  // A failing call ends the sequence and leaves the button as it was.
  function toggleFullscreen() {
    invoke('toggle_fullscreen')
      .then(function () {
        return invoke('is_fullscreen');
      })
      .then(function (result) {
        updateFullscreenButton(!!result);
      })
      .catch(ignore);
  }

  function refreshFullscreenButton() {
    invoke('is_fullscreen')
      .then(function (result) {
        updateFullscreenButton(!!result);
      })
      .catch(ignore);
  }

  function showPendingOrder(number) {
    if (snifferPill) snifferPill.classList.add('has-order');
    if (snifferText) snifferText.textContent = '📦 ' + number + ' (Click to Insert ⌘↵)';
  }

  function showIdlePill() {
    if (snifferPill) snifferPill.classList.remove('has-order');
    if (snifferText) snifferText.textContent = IDLE_PILL_TEXT;
  }

  // Overlapping checks that read the same text end in the same state, so they need no lock.
  function checkClipboard() {
    invoke('read_clipboard')
      .then(function (result) {
        if (typeof result !== 'string' || result === '') return;
        const text = result.trim();
        // An order is offered once, also after it was inserted.
        if (text === lastDetectedText) return;
        const match = PHONE_PATTERN.exec(text);
        if (!match || text.length <= MIN_ORDER_LENGTH) return;
        lastDetectedText = text;
        pendingOrderText = text;
        showPendingOrder(match[0]);
      })
      .catch(ignore);
  }

  function insertOrder(text) {
    send('insert_order', { text: text });
    showIdlePill();
    pendingOrderText = '';
  }

  // Presses on controls belong to the controls; the rest of the bar moves the window.
  function isOnControl(target) {
    return target instanceof Element && target.closest('button, .portal-tab, input, a') !== null;
  }

  const usesMetaKey = String(navigator.platform).toUpperCase().indexOf('MAC') !== -1;

  function onKeyDown(event) {
    const command = usesMetaKey ? event.metaKey : event.ctrlKey;
    const key = event.key;
    let action = null;
    if (command && key === '1') {
      action = function () { switchPortal('admin'); };
    } else if (command && key === '2') {
      action = function () { switchPortal('delivery'); };
    } else if (command && key === '3') {
      action = function () { switchPortal('pay'); };
    } else if (command && (key === 'r' || key === 'R') && !event.shiftKey) {
      action = function () { send('reload_portal', { portal: activePortal }); };
    } else if ((command && (key === 'f' || key === 'F')) || key === 'F11') {
      action = toggleFullscreen;
    } else if (command && (key === 'Enter' || event.keyCode === 13) && pendingOrderText !== '') {
      const text = pendingOrderText;
      action = function () { insertOrder(text); };
    }
    if (!action) return;
    event.preventDefault();
    action();
  }

  // Published first, so that the native side can mark tabs whatever happens below.
  window.setActiveTabUi = setActiveTabUi;
  window.switchPortal = switchPortal;

  tabs.forEach(function (tab, key) {
    if (tab) {
      tab.addEventListener('click', function () {
        switchPortal(key);
      });
    }
  });

  // The setup routine shows Store Admin without a switch; the first switch is made here.
  let stored = null;
  let storageReadable = true;
  try {
    stored = window.localStorage.getItem(STORAGE_KEY);
  } catch (e) {
    storageReadable = false;
  }
  if (storageReadable) {
    if (stored && tabs.has(stored)) {
      const restored = stored;
      setTimeout(function () {
        switchPortal(restored);
      }, RESTORE_DELAY_MS);
    } else {
      switchPortal('admin');
    }
  }

  const reloadButton = document.getElementById('btnReload');
  if (reloadButton) {
    reloadButton.addEventListener('click', function () {
      send('reload_portal', { portal: activePortal });
    });
  }

  const logoutButton = document.getElementById('btnLogout');
  if (logoutButton) {
    logoutButton.addEventListener('click', function () {
      if (window.confirm(SWITCH_STORE_QUESTION)) send('logout_or_switch_store');
    });
  }

  if (fullscreenButton) fullscreenButton.addEventListener('click', toggleFullscreen);

  const externalButton = document.getElementById('btnExternal');
  if (externalButton) {
    externalButton.addEventListener('click', function () {
      send('open_external', { portal: activePortal });
    });
  }

  const titleBar = document.querySelector('.mac-titlebar');
  if (titleBar) {
    titleBar.addEventListener('mousedown', function (event) {
      if (event.button === 0 && !isOnControl(event.target)) send('start_drag');
    });
    titleBar.addEventListener('dblclick', function (event) {
      if (!isOnControl(event.target)) toggleFullscreen();
    });
  }

  // Full screen may also change through the application menu or the system.
  window.addEventListener('resize', refreshFullscreenButton);
  window.addEventListener('keydown', onKeyDown);

  if (snifferPill) {
    snifferPill.addEventListener('click', function () {
      if (pendingOrderText !== '') insertOrder(pendingOrderText);
      else checkClipboard();
    });
  }

  window.addEventListener('focus', checkClipboard);
  setInterval(checkClipboard, CLIPBOARD_POLL_MS);

})();
