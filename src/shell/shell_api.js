// Defines window.__KIVORO_SHELL__ on the application's own pages: invoke(name, args),
// listen(event, callback), renderPath ("full" or "low-power"), updatesAvailable (the build
// can update itself), updatesFromPackage (installed from the package, which updates it),
// desktopNotice (what the desktop does not allow the window: "wayland",
// "shortcut-taken" or "") and recovered, filled in by the shell. Runs at document creation, after
// qwebchannel.js.
//
// recovered: null, except in a page the shell loaded in place of one whose renderer was lost:
// then what that page last told through plugin:window|set_page_view, frozen:
//   {panelOpen: boolean, panelSide: "left" | "right", petScreenPoint: {x, y}}
// petScreenPoint being the pet's centre on the screen in physical pixels when the page was lost.
(function () {
  'use strict';
  if (window.location.protocol !== 'kivoro:' || window.__KIVORO_SHELL__) return;

  var renderPath = '@KIVORO_RENDER_PATH@' === 'low-power' ? 'low-power' : 'full';
  var updatesAvailable = '@KIVORO_UPDATES@' === 'yes';
  var updatesFromPackage = '@KIVORO_UPDATES@' === 'package';
  var desktopNotice = '@KIVORO_DESKTOP_NOTICE@';
  var recovered = (function (view) {
    if (!view || typeof view !== 'object' || !view.petScreenPoint) return null;
    return Object.freeze({
      panelOpen: view.panelOpen === true,
      panelSide: view.panelSide === 'left' ? 'left' : 'right',
      petScreenPoint: Object.freeze({ x: Number(view.petScreenPoint.x), y: Number(view.petScreenPoint.y) }),
    });
  })(@KIVORO_RECOVERED@);
  // The shell's bound on an argument text, in UTF-8 bytes, and its refusal ({name}: the call).
  var maxArgsBytes = Number('@KIVORO_MAX_ARGS@');
  var argsTooLarge = '@KIVORO_ARGS_TOO_LARGE@';
  var pending = new Map();
  var listeners = new Map();
  var nextCall = 1;
  // Call ids differ from one page load to the next: the answer to a call of an earlier page (one
  // whose renderer was lost while the call ran) never settles a call of this one.
  var pageKey = Array.prototype.map
    .call(crypto.getRandomValues(new Uint32Array(2)), function (n) {
      return n.toString(36);
    })
    .join('');
  var nextListener = 1;

  function parseValue(text) {
    try {
      return JSON.parse(text);
    } catch (e) {
      return text;
    }
  }

  var bridgeReady = new Promise(function (resolve) {
    function connect() {
      if (typeof qt === 'undefined' || !qt.webChannelTransport) {
        setTimeout(connect, 5);
        return;
      }
      new QWebChannel(qt.webChannelTransport, function (channel) {
        var bridge = channel.objects.kivoro;
        bridge.reply.connect(function (id, ok, value) {
          var call = pending.get(id);
          if (!call) return;
          pending.delete(id);
          if (ok) call.resolve(parseValue(value));
          else call.reject(value);
        });
        bridge.event.connect(function (name, payload) {
          var forEvent = listeners.get(name);
          if (!forEvent) return;
          var value = parseValue(payload);
          forEvent.forEach(function (callback, id) {
            try {
              callback({ event: name, id: id, payload: value });
            } catch (e) {
              console.error(e);
            }
          });
        });
        resolve(bridge);
      });
    }
    connect();
  });

  function invoke(name, args) {
    var text;
    try {
      text = JSON.stringify(args === undefined ? {} : args);
    } catch (e) {
      return Promise.reject(e);
    }
    // Refused here, before the channel copies and parses it on the shell's side: a UTF-16 unit is
    // at least one UTF-8 byte, so a longer text is too large for the shell as well.
    if (typeof text === 'string' && text.length > maxArgsBytes) {
      return Promise.reject(argsTooLarge.replace('{name}', String(name)));
    }
    return bridgeReady.then(function (bridge) {
      return new Promise(function (resolve, reject) {
        var id = pageKey + ':' + nextCall++;
        pending.set(id, { resolve: resolve, reject: reject });
        bridge.invoke(id, String(name), text);
      });
    });
  }

  function listen(event, callback) {
    return invoke('plugin:event|listen', { event: event }).then(function () {
      var id = nextListener++;
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, callback);
      return function unlisten() {
        var forEvent = listeners.get(event);
        if (forEvent) forEvent.delete(id);
        invoke('plugin:event|unlisten', { event: event, eventId: id }).catch(function () {});
      };
    });
  }

  Object.defineProperty(window, '__KIVORO_SHELL__', {
    value: Object.freeze({ invoke: invoke, listen: listen, renderPath: renderPath, updatesAvailable: updatesAvailable, updatesFromPackage: updatesFromPackage, desktopNotice: desktopNotice, recovered: recovered }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
