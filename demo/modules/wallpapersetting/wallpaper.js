// The wallpaper store's page. Commands go to the native plug-in as
// velmoCallPlugin(sequence, command, jsonText); each answer comes back to the page's client-event
// function as a "client_callback" with the sequence last sent for that command, and store downloads
// report their progress as the client event "wallpaper.setWallpaper".
"use strict";

(() => {
  const kProgressEvent = "wallpaper.setWallpaper";
  const kStore = [
    { id: 1, name: "Dawn" },
    { id: 2, name: "Forest" },
    { id: 3, name: "Ember" },
  ];
  // A store id of our own for the three shown in turn.
  const kSlideshowId = 100;
  const kSlideshowSeconds = 30;
  const kArrangeAdapt = 1;
  const kStillPicture = 1;

  const fragment = new URLSearchParams(location.hash.slice(1));
  const imageHost = location.protocol + "//images.localhost" + (location.port ? ":" + location.port : "");
  // By command: the sequence sent last and what to do with its answer.
  const waiting = new Map();
  let sent = 0;
  let chosen = [];

  const $ = (id) => document.getElementById(id);

  function log(text, kind) {
    const line = document.createElement("div");
    line.textContent = new Date().toLocaleTimeString() + "  " + text;
    if (kind) line.className = kind;
    $("log").append(line);
    $("log").scrollTop = $("log").scrollHeight;
  }

  function plugin() {
    return window.velmoCallPlugin || (window.external && window.external.velmoCallPlugin) || null;
  }

  // `answer` gets the answer's result, for the commands that answer.
  function send(command, request, answer) {
    const call = plugin();
    if (!call) {
      log(command + ": there is no plug-in in this window", "error");
      return;
    }
    const sequence = command + "-" + ++sent;
    if (answer) waiting.set(command, { sequence, answer });
    const text = request === undefined ? "" : JSON.stringify(request);
    log("-> " + command + " " + text);
    try {
      call.call(window, sequence, command, text);
    } catch (error) {
      log(command + " failed: " + error, "error");
    }
  }

  function onClientEvent(text) {
    let envelope;
    try {
      envelope = JSON.parse(text);
    } catch (error) {
      log("an answer that is no JSON: " + text, "error");
      return;
    }
    if (envelope.cmd === kProgressEvent) return showProgress(envelope.result.data);
    const entry = waiting.get(envelope.cmd);
    log("<- " + envelope.cmd + " " + JSON.stringify(envelope.result).slice(0, 160), "event");
    if (entry && entry.sequence === envelope.seq) entry.answer(envelope.result);
  }

  // The script API wants the window's access key, which the client token of this page buys.
  function connect() {
    const velmo = window.external && window.external.velmo;
    if (!velmo || !plugin()) return false;
    try {
      const key = velmo.system.getKey({ clientToken: Number(fragment.get("clienttoken")) }).key;
      velmo.onClientEvent(key, onClientEvent);
      velmo.addEvent(key, { eventName: kProgressEvent });
      velmo.window.removeLoading(key);
      return true;
    } catch (error) {
      log("the script API refused: " + error, "error");
      return false;
    }
  }

  function pictureCard(source, caption, actions) {
    const card = document.createElement("div");
    card.className = "picture";
    const image = document.createElement("img");
    image.src = source;
    image.alt = caption;
    const label = document.createElement("div");
    label.className = "caption";
    label.textContent = caption;
    label.title = caption;
    const bar = document.createElement("div");
    bar.className = "actions";
    for (const [text, action] of actions) {
      const button = document.createElement("button");
      button.textContent = text;
      button.addEventListener("click", action);
      bar.append(button);
    }
    card.append(image, label, bar);
    return card;
  }

  function dataUrl(path, base64) {
    const type = /\.png$/i.test(path) ? "image/png" : /\.bmp$/i.test(path) ? "image/bmp" : "image/jpeg";
    return "data:" + type + ";base64," + base64;
  }

  // The store.

  function setStoreWallpaper(id, name, ids, seconds) {
    $("progress-text").textContent = "";
    send("SetWallpaper", { picType: 0, imageType: kStillPicture, id, name, time: seconds,
                           repeatType: kArrangeAdapt, ids: JSON.stringify(ids) });
  }

  function showProgress(data) {
    const bar = document.querySelector(".progress");
    bar.hidden = false;
    $("progress-bar").style.width = data.percent + "%";
    if (data.ret === 2) $("progress-text").textContent = "downloading…";
    else if (data.ret === 1) $("progress-text").textContent = "the download failed";
    else if (data.percent === 100) {
      $("progress-text").textContent = "set as wallpaper";
      noteApplied();
    }
    else $("progress-text").textContent = data.percent + " %";
    log("event " + kProgressEvent + " " + JSON.stringify(data), "event");
  }

  function showStore() {
    for (const picture of kStore) {
      const thumbnail = imageHost + "/pc/wallpaper/pic/" + picture.id + "/thumb.jpg";
      $("store").append(pictureCard(thumbnail, picture.name, [
        ["Set", () => setStoreWallpaper(picture.id, picture.name, [picture.id], 0)],
        ["Share", () => send("ShareWallpaper", { id: picture.id, name: picture.name })],
      ]));
    }
    $("slideshow").addEventListener("click", () => {
      send("ButtonReport", { tag: "0x8001e3a" });
      setStoreWallpaper(kSlideshowId, "All three", kStore.map((p) => p.id), kSlideshowSeconds);
    });
  }

  // Pictures of the user's own.

  function setLocal(urls, name) {
    send("SetWallpaper", { name, time: kSlideshowSeconds, repeatType: kArrangeAdapt,
                           urls: JSON.stringify(urls) }, (result) => {
      log(result.data.ret === 0 ? "set as wallpaper" : "nothing was set", result.data.ret ? "error" : "");
      if (result.data.ret === 0) noteApplied();
    });
  }

  function showChosen(pictures) {
    chosen = pictures.map((picture) => picture.url);
    $("chosen").replaceChildren(...pictures.map((picture) =>
      pictureCard(dataUrl(picture.url, picture.data), picture.url.split(/[\\/]/).pop(), [])));
    for (const button of document.querySelectorAll("#filters button, #set-chosen, #share-own")) {
      button.disabled = chosen.length === 0;
    }
  }

  function showFiltered(copy) {
    $("filtered").replaceChildren(pictureCard(dataUrl(copy.url, copy.data),
      copy.url.split(/[\\/]/).pop(), [["Set", () => setLocal([copy.url], "Filtered")]]));
  }

  function connectOwnPictures() {
    $("choose").addEventListener("click", () => {
      send("ShowChoosePic", undefined, (result) => showChosen(result.data));
    });
    $("set-chosen").addEventListener("click", () => setLocal(chosen, "My pictures"));
    $("share-own").addEventListener("click", () => {
      send("ShareWallpaper", { url: chosen[0], name: "My picture" });
    });
    for (const button of document.querySelectorAll("#filters button")) {
      button.addEventListener("click", () => {
        send("EditPic", { url: [chosen[0]], beautifyType: Number(button.dataset.look) },
             (result) => showFiltered(result.data[0]));
      });
    }
  }

  // The history: listed from 1, taken back from 0.

  // The store enters the wallpaper it has applied when its window closes, not before.
  let appliedSinceOpening = false;
  const kEmptyHistory = "Nothing yet: a wallpaper that you set enters the history when this window closes.";
  const kPendingHistory = "The wallpaper you have just set enters the history when this window " +
                          "closes; open the store again to see it here.";

  function noteApplied() {
    appliedSinceOpening = true;
    const note = $("history-note");
    note.textContent = kPendingHistory;
    note.hidden = false;
    if ($("history").dataset.empty === "yes") $("history").replaceChildren();
  }

  function showHistory(result) {
    const entries = result.data.data;
    if (result.data.ret === 1) {
      $("history").dataset.empty = appliedSinceOpening ? "" : "yes";
      $("history").textContent = appliedSinceOpening ? "" : kEmptyHistory;
      return;
    }
    $("history").dataset.empty = "";
    $("history").replaceChildren(...entries.map((entry) => {
      const first = entry.pics[0];
      return pictureCard("data:image/jpeg;base64," + first.data,
                         entry.name + " (" + entry.pics.length + ")", [
        ["Apply", () => send("SetHistoryPic", { id: entry.id - 1 }, () => refreshHistory())],
        ["Delete", () => send("DeleteHistoryPic", { id: entry.id - 1 }, (deleted) => {
          log("kept once more: " + deleted.data.urls.join(", "));
          refreshHistory();
        })],
      ]);
    }));
  }

  function refreshHistory() {
    send("GetHistoryPic", undefined, showHistory);
  }

  function connectHistory() {
    $("refresh-history").addEventListener("click", refreshHistory);
    $("default").addEventListener("click", () => send("SetDefaultWallpaper"));
  }

  showStore();
  connectOwnPictures();
  connectHistory();
  if (connect()) {
    $("summary").textContent = "Store wallpapers, your own pictures with five looks, and the last " +
                               "twenty wallpapers you applied.";
    send("WebDataReport");
    refreshHistory();
  }
})();
