// Installs window.external in one document before the page's own scripts run. It is evaluated to a
// function that receives the extension's `send` and the message numbers, and that gives back the
// function through which the runtime's requests reach this document.
//
// Page scripts run after this and may replace any built-in, so everything used later is taken now,
// and values are written to text by hand: JSON.stringify would call a page's toJSON.
(function (send, kinds) {
  'use strict';

  const uncurry = Function.prototype.call.bind(Function.prototype.bind, Function.prototype.call);
  const apply = Reflect.apply;
  const defineProperty = Object.defineProperty;
  const isArray = Array.isArray;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const objectIs = Object.is;
  const ErrorType = Error;
  const ErrorEventType = ErrorEvent;
  const MapType = Map;
  const WeakMapType = WeakMap;
  const WeakRefType = WeakRef;
  const Registry = FinalizationRegistry;
  const ProxyType = Proxy;
  const mapGet = uncurry(Map.prototype.get);
  const mapSet = uncurry(Map.prototype.set);
  const mapDelete = uncurry(Map.prototype.delete);
  const weakGet = uncurry(WeakMap.prototype.get);
  const weakSet = uncurry(WeakMap.prototype.set);
  const weakDelete = uncurry(WeakMap.prototype.delete);
  const derefWeak = uncurry(WeakRef.prototype.deref);
  const register = uncurry(FinalizationRegistry.prototype.register);
  const addListener = uncurry(EventTarget.prototype.addEventListener);
  const push = uncurry(Array.prototype.push);
  const join = uncurry(Array.prototype.join);
  const keysOf = Object.keys;
  const has = Reflect.has;
  const getOwnPropertyDescriptor = Reflect.getOwnPropertyDescriptor;
  const getPrototypeOf = Reflect.getPrototypeOf;
  // Where an object, or one of its prototypes, holds the property.
  function findProperty(object, name) {
    for (let place = object; place !== null; place = getPrototypeOf(place)) {
      const property = getOwnPropertyDescriptor(place, name);
      if (property !== undefined) return property;
    }
    return { get() { return this.parent; } };
  }
  // Location's members are the instance's own.
  const reload = uncurry(window.location.reload);
  const parentProperty = findProperty(window, 'parent');
  const getParent = uncurry(parentProperty.get);
  const indirectEval = eval;
  const global = window;
  const location = global.location;
  const pageDocument = global.document;
  const titleOf = uncurry(getOwnPropertyDescriptor(Document.prototype, 'title').get);
  const String_ = String;
  const Number_ = Number;
  // The document's origin as the engine has it, taken before any script of the page runs: a
  // document's origin does not change, and its URL's text may hide another (userinfo, about:blank,
  // data: and sandboxed documents). A srcdoc document is made of text that its parent put into
  // its markup, often text of others, so it is given no origin's rights, like an opaque one.
  const documentOrigin = typeof global.origin === 'string' && location.href !== 'about:srcdoc'
                             ? global.origin
                             : 'null';

  const kFail = -2147467259;           // 0x80004005
  const kMemberNotFound = -2147352573; // 0x80020003
  const kException = -2147352567;      // 0x80020009
  const kMaxDepth = 32;

  // Page objects that the runtime holds, by the id it knows them by. `grants` counts how often the
  // id was handed over, so that a release that crossed a newer hand-over is not taken.
  const pageObjects = new MapType();
  const pageIds = new WeakMapType();
  let nextPageId = 1;

  // Objects of the runtime as this document sees them; the runtime is told when one is collected.
  const runtimeObjects = new MapType();
  const runtimeIds = new WeakMapType();
  const runtimeGrants = new MapType();
  let releases = [];
  const collected = new Registry((id) => {
    const held = mapGet(runtimeObjects, id);
    if (held !== undefined && derefWeak(held) !== undefined) return;
    push(releases, '[' + id + ',' + mapGet(runtimeGrants, id) + ']');
    mapDelete(runtimeObjects, id);
    mapDelete(runtimeGrants, id);
  });

  function encodePageObject(value) {
    let id = weakGet(pageIds, value);
    let entry = id === undefined ? undefined : mapGet(pageObjects, id);
    if (entry === undefined) {
      id = nextPageId++;
      entry = { object: value, grants: 0 };
      weakSet(pageIds, value, id);
      mapSet(pageObjects, id, entry);
    }
    entry.grants++;
    return '["p",' + id + ',' + entry.grants + ']';
  }

  function encode(value) {
    switch (typeof value) {
      case 'undefined':
      case 'symbol':
        return '["u"]';
      case 'boolean':
        return value ? 'true' : 'false';
      case 'bigint':
        value = Number_(value);
      // Falls through.
      case 'number':
        if (value !== value || value === Infinity || value === -Infinity || objectIs(value, -0)) {
          return '["n","' + String_(value === 0 ? '-0' : value) + '"]';
        }
        return String_(value);
      case 'string':
        return stringify(value);
      default: {
        if (value === null) return 'null';
        const id = weakGet(runtimeIds, value);
        return id === undefined ? encodePageObject(value) : '["r",' + id + ']';
      }
    }
  }

  function encodeList(values) {
    const parts = [];
    for (let i = 0; i < values.length; i++) push(parts, encode(values[i]));
    return '[' + join(parts, ',') + ']';
  }

  function takeReleases() {
    if (releases.length === 0) return '[]';
    const text = '[' + join(releases, ',') + ']';
    releases = [];
    return text;
  }

  function makeError(code, message) {
    const error = new ErrorType(message);
    error.number = code;
    error.code = code;
    return error;
  }

  function readReply(text) {
    if (text === null || text === undefined) throw makeError(kFail, 'The runtime is not reachable');
    const reply = parse(text);
    if (reply[0] === 0) return decode(reply[1], 0);
    throw makeError(reply[0], reply[1]);
  }

  // A frame that was taken out of its page has no parent, and no say any more.
  function checkAttached() {
    if (getParent(global) === null) throw makeError(kFail, 'The document is gone');
  }

  function invoke(object, member, kind, args) {
    checkAttached();
    const body = '[' + object + ',' + member + ',' + kind + ',' + encodeList(args) + ',' +
        takeReleases() + ']';
    return readReply(send(kinds.invoke, body));
  }

  function makeMethod(object, member) {
    return function () { return invoke(object, member, kinds.method, arguments); };
  }

  // The runtime's objects are read-only to the page: every change is refused with the error that
  // the runtime gives for a property put, in sloppy code as in strict, and nothing changes. The
  // members live on the proxy's target, which only this script reaches.
  function refuseChange() { throw makeError(kFail, 'The runtime\'s objects cannot be changed'); }
  const readOnly = {
    set: refuseChange,
    defineProperty: refuseChange,
    deleteProperty: refuseChange,
    setPrototypeOf: refuseChange,
    preventExtensions: refuseChange,
  };
  const targets = new WeakMapType();

  // ["o", id, grants, is_array, [[name, member, is_method, value]...]]
  function decodeRuntimeObject(description, depth) {
    const id = description[1];
    const held = mapGet(runtimeObjects, id);
    let object = held === undefined ? undefined : derefWeak(held);
    if (object === undefined) {
      const target = description[3] ? [] : {};
      object = new ProxyType(target, readOnly);
      weakSet(targets, object, target);
      weakSet(runtimeIds, object, id);
      mapSet(runtimeObjects, id, new WeakRefType(object));
      register(collected, object, id);
    }
    mapSet(runtimeGrants, id, description[2]);
    const target = weakGet(targets, object);
    const members = description[4];
    for (let i = 0; i < members.length; i++) {
      const member = members[i];
      const name = member[0];
      if (description[3] && name === 'length') continue;
      const value = member[2] ? makeMethod(id, member[1]) : decode(member[3], depth + 1);
      defineProperty(target, name,
          { value: value, writable: false, enumerable: !member[2], configurable: true });
    }
    return object;
  }

  function decode(value, depth) {
    if (value === null || typeof value !== 'object') return value;
    if (depth > kMaxDepth) return undefined;
    switch (value[0]) {
      case 'n': return Number_(value[1]);
      case 'p': {
        const entry = mapGet(pageObjects, value[1]);
        return entry === undefined ? undefined : entry.object;
      }
      case 'r': {
        const held = mapGet(runtimeObjects, value[1]);
        return held === undefined ? undefined : derefWeak(held);
      }
      case 'o': return decodeRuntimeObject(value, depth);
      default: return undefined;
    }
  }

  function decodeList(values) {
    const list = [];
    for (let i = 0; i < values.length; i++) push(list, decode(values[i], 0));
    return list;
  }

  const emptyExternal = {};
  let external;
  function getExternal() {
    if (external === undefined) {
      checkAttached();
      const text = send(kinds.getExternal, '');
      const root = text === null ? null : readReply(text);
      external = root === null || root === undefined ? emptyExternal : root;
    }
    return external;
  }
  defineProperty(global, 'external',
      { get: getExternal, set: refuseChange, enumerable: true, configurable: false });

  function describeText(value) {
    try {
      return String_(value);
    } catch (error) {
      return 'An exception that cannot be shown as text';
    }
  }

  function errorReply(code, message) {
    return '[' + code + ',' + stringify(describeText(message)) + ']';
  }

  function invokePage(request) {
    const entry = mapGet(pageObjects, request[0]);
    if (entry === undefined) return errorReply(kFail, 'The object is gone');
    const target = entry.object;
    const name = request[1];
    const args = decodeList(request[3]);
    let result;
    try {
      if (request[2] === kinds.keys) return describeKeys(target);
      if (name === null) {
        if (typeof target !== 'function') return errorReply(kMemberNotFound, 'Not a function');
        result = apply(target, undefined, args);
      } else if (request[2] === kinds.get) {
        if (!has(target, name)) return errorReply(kMemberNotFound, 'No member ' + name);
        result = target[name];
      } else if (request[2] === kinds.put) {
        target[name] = args[0];
      } else {
        const method = target[name];
        if (typeof method !== 'function') return errorReply(kMemberNotFound, 'No method ' + name);
        result = apply(method, target, args);
      }
    } catch (error) {
      return errorReply(kException, error);
    }
    return '[0,' + encode(result) + ']';
  }

  function describeKeys(target) {
    const names = keysOf(target);
    const parts = [];
    for (let i = 0; i < names.length; i++) {
      const property = getOwnPropertyDescriptor(target, names[i]);
      const isFunction = property !== undefined && typeof property.value === 'function';
      push(parts, '[' + stringify(names[i]) + ',' + (isFunction ? 'true' : 'false') + ']');
    }
    return '[0,[' + (isArray(target) ? 'true' : 'false') + ',[' + join(parts, ',') + ']]]';
  }

  function releasePage(list) {
    for (let i = 0; i < list.length; i++) {
      const entry = mapGet(pageObjects, list[i][0]);
      if (entry === undefined || entry.grants !== list[i][1]) continue;
      mapDelete(pageObjects, list[i][0]);
      weakDelete(pageIds, entry.object);
    }
  }

  function reportError(message, url, line, column) {
    send(kinds.scriptError, '[' + stringify(describeText(message)) + ',' +
        stringify(describeText(url)) + ',' + (line | 0) + ',' + (column | 0) + ']');
  }

  addListener(global, 'error', function (event) {
    if (!(event instanceof ErrorEventType)) return;
    reportError(event.message, event.filename, event.lineno, event.colno);
  });

  function tellState(state) {
    send(kinds.documentState, '[' + state + ',' + topFacts() + ']');
  }

  function topFacts() {
    let top = true;
    let childOfTop = false;
    let topFrames = 0;
    try {
      top = global.top === global;
      childOfTop = !top && global.parent === global.top;
      topFrames = global.top.length | 0;
    } catch (error) {
    }
    return (top ? 'true' : 'false') + ',' + (childOfTop ? 'true' : 'false') + ',' + topFrames;
  }

  // Closing is the owner's decision: the top document's window.close() only asks.
  defineProperty(global, 'close', {
    value: function close() {
      if (global.top === global) send(kinds.closeRequested, '');
    },
    writable: true, enumerable: true, configurable: true,
  });

  addListener(global, 'DOMContentLoaded', function () { tellState(kinds.parsed); });
  addListener(global, 'load', function () { tellState(kinds.loaded); });
  // The page asks for nothing of this: a window with no runtime object has none of these.
  function requestGeometry(request) {
    return function (x, y) {
      send(kinds.geometryRequested, '[' + request + ',' + (+x | 0) + ',' + (+y | 0) + ']');
    };
  }
  const geometry = { moveTo: kinds.moveTo, moveBy: kinds.moveBy, resizeTo: kinds.resizeTo,
                     resizeBy: kinds.resizeBy };
  for (const name of keysOf(geometry)) {
    defineProperty(global, name, { value: requestGeometry(geometry[name]), writable: true,
                                   enumerable: true, configurable: true });
  }

  // The document's creation is answered with the name of a member of the external object that
  // the window has as a function of its own, or null.
  const created =
      send(kinds.documentCreated, '[' + topFacts() + ',' + stringify(documentOrigin) + ']');
  const answer = created === null ? null : parse(created);
  const windowFunction = answer !== null && answer[0] === 0 ? answer[1][0] : null;
  if (typeof windowFunction === 'string' && windowFunction !== '') {
    defineProperty(global, windowFunction, {
      value: function () {
        const target = getExternal();
        const method = target[windowFunction];
        if (typeof method !== 'function') throw makeError(kMemberNotFound, 'No ' + windowFunction);
        return apply(method, target, arguments);
      },
      writable: true, enumerable: false, configurable: true,
    });
  }

  // The runtime's requests and deliveries; the reply's text.
  return function (kind, body) {
    try {
      switch (kind) {
        case kinds.invokePage: return invokePage(parse(body));
        case kinds.releasePage: releasePage(parse(body)); return '[0,null]';
        case kinds.flush: return '[0,null]';
        case kinds.getTitle: return '[0,' + stringify(titleOf(pageDocument)) + ']';
        case kinds.reloadFrame: reload(location); return '[0,null]';
        case kinds.evaluate:
          try {
            indirectEval(body);
          } catch (error) {
            reportError(error, location.href, 0, 0);
          }
          return '[0,null]';
        default: return errorReply(kFail, 'Unknown request');
      }
    } catch (error) {
      return errorReply(kFail, error);
    }
  };
})
