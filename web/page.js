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
  const menuItems = [...menu.querySelectorAll('[role=menuitem]')];
  const errorBox = element('error-box');
  const saveDialog = element('save-dialog');
  const saveName = element('save-name');
  const saveType = element('save-type');
  const ended = element('ended');

  // "Save picture as" offers PNG first: "Pic" already gives the BMP.
  const OfferedFormat = 'png';
  // The pictures' MIME types, for downloads and the clipboard.
  const MimeTypes = { bmp: 'image/bmp', png: 'image/png', svg: 'image/svg+xml' };

  let core = null; // the WebAssembly module, once loaded
  let zarel = null; // the model; null before it is made and once Quit has ended it
  let drawnPictures = 0;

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
    const [width, height] = boxSize();
    if (run(() => { zarel = new core.Zarel(width, height); }))
      showPicture();
    nextButton.focus();
    document.documentElement.dataset.zarel = 'ready';
  }

  function nextClick() {
    if (!zarel)
      return;
    if (run(() => zarel.next()))
      showPicture();
  }

  // Quit ends the construction; the page stays, to start again.
  function quitClick() {
    if (!zarel)
      return;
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
    run(() => download(zarel.pictureFileName('bmp'), zarel.encodePicture('bmp'), MimeTypes.bmp));
  }

  // The check boxes: the model redraws at the same size with the flag changed.
  function flagClick(box, setFlag) {
    if (!zarel)
      return;
    if (run(() => setFlag(box.checked)))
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
    saveType.replaceChildren(...core.formats().map((format) => {
      const option = new Option(`${format.title} (*${format.extension})`, format.name);
      option.selected = format.name === OfferedFormat;
      return option;
    }));
    run(() => { saveName.value = zarel.pictureFileName(OfferedFormat); });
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
      download(target.name, zarel.encodePicture(target.format), MimeTypes[target.format]);
    });
  }

  function openMenu(x, y) {
    menu.hidden = false;
    const right = window.innerWidth - menu.offsetWidth;
    const bottom = window.innerHeight - menu.offsetHeight;
    menu.style.left = `${Math.max(0, Math.min(x, right))}px`;
    menu.style.top = `${Math.max(0, Math.min(y, bottom))}px`;
    menu.focus();
  }

  function closeMenu() {
    menu.hidden = true;
  }

  function chooseFromMenu(item) {
    closeMenu();
    if (item.id === 'copy-picture')
      copyPicture();
    else if (item.id === 'save-picture-as')
      savePictureAs();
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
      nextButton.focus();
    } else {
      return;
    }
    event.preventDefault();
  }

  nextButton.addEventListener('click', nextClick);
  element('quit').addEventListener('click', quitClick);
  element('pic').addEventListener('click', picClick);
  constructionBox.addEventListener('change', () => flagClick(constructionBox, (on) => zarel.setConstruction(on)));
  labelsBox.addEventListener('change', () => flagClick(labelsBox, (on) => zarel.setLabels(on)));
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
    item.addEventListener('click', () => chooseFromMenu(item));
    item.addEventListener('mouseenter', () => item.focus());
  }
  menu.addEventListener('keydown', menuKey);
  document.addEventListener('pointerdown', (event) => {
    if (!menu.hidden && !menu.contains(event.target))
      closeMenu();
  });
  document.addEventListener('keydown', (event) => {
    const copyKeys = event.ctrlKey && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'c';
    if (copyKeys && zarel && !errorBox.open && !saveDialog.open) {
      event.preventDefault();
      closeMenu();
      copyPicture();
    }
  });

  element('error-ok').addEventListener('click', () => errorBox.close());
  element('save-form').addEventListener('submit', saveChosen);
  element('save-cancel').addEventListener('click', () => saveDialog.close());

  ZarelModule().then((module) => {
    core = module;
    start();
  }, (failure) => showError(failure instanceof Error ? failure.message : String(failure)));
})();
