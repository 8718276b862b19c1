'use strict';
// The page's handlers: each user action becomes calls on the core's model, as the window's
// handlers make them, and the model's picture is put on the canvas, one canvas pixel per picture
// pixel. The layout is the stylesheet's; the picture takes the size of the canvas's box.

(() => {
  const element = (id) => document.getElementById(id);
  const form = element('form');
  const picture = element('picture');
  const nextButton = element('next');
  const constructionBox = element('construction');
  const labelsBox = element('labels');
  const menu = element('picture-menu');
  // The items that can be chosen: the first line only tells the figure.
  const menuItems = [...menu.querySelectorAll('[role^=menuitem]:not([aria-disabled])')];
  const figureLine = element('figure');
  const animateItem = element('animate-steps');
  const colourItem = element('colour-edges');
  const fullScreenItem = element('full-screen');
  const errorBox = element('error-box');
  const saveDialog = element('save-dialog');
  const saveName = element('save-name');
  const saveType = element('save-type');
  const ended = element('ended');

  // "Save picture as" offers PNG first, for "Pic" gives the BMP already, and from then on, while
  // the page is open, the kind of file last saved.
  let offeredFormat = 'png';
  // The keys that open the menu at the picture, as event keys with their modifiers.
  const MenuKeys = ['Shift+F10', 'ContextMenu'];
  // The pictures' MIME types, for downloads and the clipboard.
  const MimeTypes = { bmp: 'image/bmp', png: 'image/png', svg: 'image/svg+xml' };

  let core = null; // the WebAssembly module, once loaded
  let zarel = null; // the model; null before it is made and once Quit has ended it
  let drawnPictures = 0;
  let motionTimer = null; // calls the model's Tick while a step moves
  let menuReturnFocus = null;

  // The window's error box: the message with its full stop, and one OK button.
  function showError(message) {
    const returnFocus = document.activeElement;
    element('error-text').textContent = message + '.';
    errorBox.addEventListener('close', () => returnFocus?.focus(), { once: true });
    errorBox.showModal();
    element('error-ok').focus();
  }

  // Runs a handler's work; a failure is shown in the error box and the handler goes no further.
  function run(action) {
    try {
      action();
      return true;
    } catch (failure) {
      showError(failure instanceof Error ? failure.message : String(failure));
      return false;
    }
  }

  // The model's picture goes onto the canvas once a frame: presses that come faster than
  // frames show their last picture, as a screen would.
  let drawPending = false;
  function showPicture() {
    if (!drawPending) {
      drawPending = true;
      requestAnimationFrame(drawPicture);
    }
  }

  function drawPicture() {
    drawPending = false;
    if (!zarel)
      return;
    const width = zarel.width;
    const height = zarel.height;
    if (picture.width !== width || picture.height !== height) {
      picture.width = width;
      picture.height = height;
    }
    if (width === 0 || height === 0)
      return;
    // The view of the model's pixels lasts until the next call into the module: used at once.
    const rgba = zarel.rgba();
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
    picture.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
    if (++drawnPictures === 1)
      performance.mark('zarel-first-picture');
    picture.dataset.drawn = String(drawnPictures);
  }

  // The size the picture fills: the canvas's box, inside the panel's bevels above the strip.
  function boxSize() {
    return [picture.clientWidth, picture.clientHeight];
  }

  function start() {
    form.hidden = false;
    ended.hidden = true;
    constructionBox.checked = true;
    labelsBox.checked = true;
    setChecked(animateItem, false);
    setChecked(colourItem, false);
    const [width, height] = boxSize();
    if (run(() => { zarel = new core.Zarel(width, height); }))
      showPicture();
    nextButton.focus();
    document.documentElement.dataset.zarel = 'ready';
  }

  function nextClick() {
    if (!zarel)
      return;
    stopMotionTimer();
    let moving = false;
    const done = run(() => {
      if (isChecked(animateItem))
        moving = zarel.playNext();
      else
        zarel.next();
    });
    if (moving) {
      motionTimer = setInterval(motionTick, core.motionTickMs);
      picture.dataset.moving = 'true';
    }
    if (done)
      showPicture();
  }

  // A frame of the step moving, or its own picture once the motion's time is up.
  function motionTick() {
    let moving = false;
    run(() => { moving = zarel.tick(); });
    if (!moving)
      stopMotionTimer();
    showPicture();
  }

  function stopMotionTimer() {
    clearInterval(motionTimer);
    motionTimer = null;
    delete picture.dataset.moving;
  }

  // Every action but Back first ends a step's motion with the step's own picture.
  function finishMotion() {
    if (motionTimer === null)
      return;
    stopMotionTimer();
    if (run(() => zarel.finishMotion()))
      showPicture();
  }

  // Back: the last step taken back; at the start it does nothing. A motion ends where it is.
  function backClick() {
    if (!zarel)
      return;
    stopMotionTimer();
    if (run(() => zarel.back()))
      showPicture();
  }

  // Quit ends the construction; the page stays, to start again.
  function quitClick() {
    if (!zarel)
      return;
    stopMotionTimer();
    zarel.delete();
    zarel = null;
    closeMenu();
    form.hidden = true;
    ended.hidden = false;
    element('start-again').focus();
    document.documentElement.dataset.zarel = 'ended';
  }

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    // The download has taken the bytes once this handler is done.
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  // "Pic": the BMP file under the name the window gives it.
  function picClick() {
    if (!zarel)
      return;
    finishMotion();
    run(() => download(zarel.pictureFileName('bmp'), zarel.encodePicture('bmp'), MimeTypes.bmp));
  }

  // The check boxes: the model redraws at the same size with the flag changed.
  function flagClick(on, setFlag) {
    if (!zarel)
      return;
    finishMotion();
    if (run(() => setFlag(on)))
      showPicture();
  }

  // The picture re-fits to the page as the window's re-fits to the window, once a frame.
  let refitPending = false;
  function refit() {
    refitPending = false;
    if (!zarel)
      return;
    const [width, height] = boxSize();
    if (width === zarel.width && height === zarel.height)
      return;
    finishMotion();
    // Already in a frame: drawn in this one.
    if (run(() => zarel.resize(width, height)))
      drawPicture();
  }
  function scheduleRefit() {
    if (!refitPending) {
      refitPending = true;
      requestAnimationFrame(refit);
    }
  }

  // Copy picture: the picture as shown, as a PNG image on the clipboard.
  function copyPicture() {
    if (!zarel)
      return;
    finishMotion();
    let bytes;
    if (!run(() => { bytes = zarel.encodePicture('png'); }))
      return;
    const failed = () => showError('Cannot open clipboard');
    if (!navigator.clipboard || typeof ClipboardItem === 'undefined') {
      failed();
      return;
    }
    const item = new ClipboardItem({ [MimeTypes.png]: new Blob([bytes], { type: MimeTypes.png }) });
    navigator.clipboard.write([item]).catch(failed);
  }

  // Save picture as: the name and the kind of file asked for, as the window's dialog asks; the
  // name's extension decides the kind, as there.
  function savePictureAs() {
    if (!zarel)
      return;
    finishMotion();
    saveType.replaceChildren(...core.formats().map((format) => {
      const option = new Option(`${format.title} (*${format.extension})`, format.name);
      option.selected = format.name === offeredFormat;
      return option;
    }));
    run(() => { saveName.value = zarel.pictureFileName(offeredFormat); });
    const returnFocus = document.activeElement;
    saveDialog.addEventListener('close', () => returnFocus?.focus(), { once: true });
    saveDialog.showModal();
    saveName.focus();
    saveName.select();
  }

  function saveChosen() {
    const name = saveName.value.trim();
    if (!zarel || name === '')
      return;
    run(() => {
      const target = core.saveTarget(name, saveType.value);
      offeredFormat = target.format;
      download(target.name, zarel.encodePicture(target.format), MimeTypes[target.format]);
    });
  }

  function isChecked(item) {
    return item.getAttribute('aria-checked') === 'true';
  }

  function setChecked(item, on) {
    item.setAttribute('aria-checked', String(on));
  }

  // Full screen: the whole page fills the screen, or has its window back; the picture re-fits
  // on the resize that follows, as on any other.
  function fullScreenClick() {
    const change = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    change.catch((failure) => showError(failure.message));
  }

  // The menu brought up to date: the figure shown, and each check item's mark.
  function openMenu(x, y) {
    if (menu.hidden)
      menuReturnFocus = document.activeElement;
    figureLine.firstElementChild.textContent = zarel.summary;
    setChecked(fullScreenItem, document.fullscreenElement !== null);
    menu.hidden = false;
    const right = window.innerWidth - menu.offsetWidth;
    const bottom = window.innerHeight - menu.offsetHeight;
    menu.style.left = `${Math.max(0, Math.min(x, right))}px`;
    menu.style.top = `${Math.max(0, Math.min(y, bottom))}px`;
    menu.focus();
  }

  // The focus goes back where it was before the menu took it, as in the window.
  function closeMenu() {
    if (menu.contains(document.activeElement))
      (menuReturnFocus && menuReturnFocus !== document.body ? menuReturnFocus : nextButton).focus();
    menu.hidden = true;
  }

  // What each item does; a check item's mark is turned over first.
  const MenuActions = {
    'back': backClick,
    'copy-picture': copyPicture,
    'save-picture-as': savePictureAs,
    // Off, a motion under way ends with the step's picture; on, the next step moves.
    'animate-steps': finishMotion,
    'colour-edges': () => flagClick(isChecked(colourItem), (on) => zarel.setEdgeColours(on)),
    'full-screen': fullScreenClick,
  };

  function chooseFromMenu(item) {
    closeMenu();
    if (item.getAttribute('role') === 'menuitemcheckbox' && item !== fullScreenItem)
      setChecked(item, !isChecked(item));
    MenuActions[item.id]();
  }

  // A key as the menu shows it: "Ctrl+S", "Shift+F10", "Backspace".
  function keyName(event) {
    const key = event.key.length === 1 ? event.key.toUpperCase() : event.key;
    return (event.ctrlKey ? 'Ctrl+' : '') + (event.altKey ? 'Alt+' : '') + (event.shiftKey ? 'Shift+' : '') + key;
  }

  // The items' keys work anywhere in the page with the menu closed or open, but not in a dialog,
  // where they are the dialog's; there Ctrl+S only keeps the browser from saving the page.
  function pageKey(event) {
    const key = keyName(event);
    if (!zarel || errorBox.open || saveDialog.open) {
      if (key === 'Ctrl+S')
        event.preventDefault();
      return;
    }
    if (MenuKeys.includes(key)) {
      event.preventDefault();
      const corner = picture.getBoundingClientRect();
      openMenu(corner.left, corner.top);
      return;
    }
    const item = menuItems.find((candidate) => candidate.dataset.key === key);
    if (item) {
      event.preventDefault();
      chooseFromMenu(item);
    }
  }

  function menuKey(event) {
    const at = menuItems.indexOf(document.activeElement);
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      const step = event.key === 'ArrowDown' ? 1 : menuItems.length - 1;
      menuItems[at < 0 ? 0 : (at + step) % menuItems.length].focus();
    } else if ((event.key === 'Enter' || event.key === ' ') && at >= 0) {
      chooseFromMenu(menuItems[at]);
    } else if (event.key === 'Escape') {
      closeMenu();
    } else {
      return;
    }
    event.preventDefault();
  }

  nextButton.addEventListener('click', nextClick);
  element('quit').addEventListener('click', quitClick);
  element('pic').addEventListener('click', picClick);
  constructionBox.addEventListener('change', () => flagClick(constructionBox.checked, (on) => zarel.setConstruction(on)));
  labelsBox.addEventListener('change', () => flagClick(labelsBox.checked, (on) => zarel.setLabels(on)));
  element('start-again').addEventListener('click', () => { if (core) start(); });
  window.addEventListener('resize', scheduleRefit);

  menu.tabIndex = -1;
  picture.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    if (zarel)
      openMenu(event.clientX, event.clientY);
  });
  menu.addEventListener('contextmenu', (event) => event.preventDefault());
  for (const item of menuItems) {
    item.querySelector('.shortcut').textContent = item.dataset.key ?? '';
    item.addEventListener('click', () => chooseFromMenu(item));
    item.addEventListener('mouseenter', () => item.focus());
  }
  menu.addEventListener('keydown', menuKey);
  document.addEventListener('pointerdown', (event) => {
    if (!menu.hidden && !menu.contains(event.target))
      closeMenu();
  });
  document.addEventListener('keydown', pageKey);

  element('error-ok').addEventListener('click', () => errorBox.close());
  element('save-form').addEventListener('submit', saveChosen);
  element('save-cancel').addEventListener('click', () => saveDialog.close());

  ZarelModule().then((module) => {
    core = module;
    start();
  }, (failure) => showError(failure instanceof Error ? failure.message : String(failure)));
})();
