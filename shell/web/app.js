// The display of the runner: draws the open forms from the program's screen state and sends
// every user action back as one message. No form logic lives here.
'use strict';
(() => {
  const token = new URLSearchParams(location.search).get('token') || '';
  const authHeaders = { 'X-Vela-Token': token };
  let version = -1;
  let screen = { forms: [] };
  let sendChain = Promise.resolve();
  let openMenu = null;
  let lastListClick = { key: null, index: -1, time: 0 };
  const focusRequested = new Map();
  const editRequested = new Map();
  let topFormId = null;
  let ended = false;

  // ---- talking to the program ----

  // This page's name and the number of its last event: the server takes each event once, so an
  // event whose answer was lost (a connection closed under it) can be sent again.
  const pageId = [...crypto.getRandomValues(new Uint8Array(8))].map((b) => b.toString(16).padStart(2, '0')).join('');
  let eventSeq = 0;

  // Messages go out one at a time, in the order of the user's actions.
  function send(form, control, event, value) {
    if (ended) return sendChain;
    const body = JSON.stringify({
      form, control, event, value: value === undefined ? null : value, page: pageId, seq: ++eventSeq,
    });
    const post = () => fetch('event', {
      method: 'POST',
      headers: { ...authHeaders, 'Content-Type': 'application/json' },
      body,
    });
    sendChain = sendChain.then(async () => {
      for (let attempt = 0; attempt < 3; attempt++) {
        try {
          await post();
          return;
        } catch (e) {
          await sleep(100 * (attempt + 1));
        }
      }
    });
    return sendChain;
  }

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

  function status(text) {
    const el = document.getElementById('status');
    el.hidden = !text;
    el.textContent = text || '';
  }

  // Nothing on the page can be used while the program cannot take it.
  function setUsable(usable) {
    for (const id of ['screen', 'tray']) document.getElementById(id).inert = !usable;
    document.body.classList.toggle('unusable', !usable);
  }

  // The program has ended: the page says so and stays disabled for good.
  function showEnded() {
    ended = true;
    setUsable(false);
    for (const c of document.querySelectorAll('button, input, select, textarea')) c.disabled = true;
    document.body.dataset.ended = 'true';
    const el = document.getElementById('status');
    el.hidden = false;
    el.className = 'ended';
    el.setAttribute('role', 'alert');
    el.textContent = 'Das Programm ist beendet. Dieses Fenster kann geschlossen werden.';
    document.title = 'Beendet – VELA';
  }

  async function poll() {
    while (!ended) {
      try {
        const r = await fetch('state?since=' + version, { headers: authHeaders, cache: 'no-store' });
        if (!r.ok) {
          status('Zugriff verweigert (' + r.status + ').');
          setUsable(false);
          await sleep(2000);
          continue;
        }
        const s = await r.json();
        if (s.screen && s.screen.ended) {
          showEnded();
          return;
        }
        status('');
        setUsable(true);
        if (s.version !== version) {
          version = s.version;
          screen = s.screen;
          render();
        }
      } catch (e) {
        status('Keine Verbindung zum Programm: es ist beendet oder nicht erreichbar.');
        setUsable(false);
        await sleep(1000);
      }
    }
  }

  // ---- drawing ----

  function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined && text !== null) e.textContent = text;
    return e;
  }

  function field(ctl, input) {
    if (!ctl.caption) return input;
    const wrap = el('label', 'field');
    wrap.append(el('span', null, ctl.caption), input);
    return wrap;
  }

  function listClick(form, ctl, index) {
    const key = form.id + '/' + ctl.name;
    const now = Date.now();
    if (lastListClick.key === key && lastListClick.index === index && now - lastListClick.time < 500) {
      lastListClick = { key: null, index: -1, time: 0 };
      send(form.id, ctl.name, 'dblclick', index);
    } else {
      lastListClick = { key, index, time: now };
      send(form.id, ctl.name, 'select', index);
    }
  }

  function container(ctl, form, cls) {
    const e = el('div', cls + ' ' + (ctl.layout === 'row' ? 'row' : 'column'));
    if (ctl.caption) e.append(el('div', 'heading', ctl.caption));
    for (const c of ctl.children || []) {
      const d = draw(c, form);
      if (d) e.append(d);
    }
    return e;
  }

  // One drawing function per control kind.
  const kinds = {
    panel: (c, f) => container(c, f, 'panel'),
    tabsheet: (c, f) => container(c, f, 'panel'),
    label: (c) => el('div', 'label', c.caption || ''),
    // A file the program offers: the display serves it by its id, behind the page's token.
    download(c) {
      const a = el('a', 'download', c.caption || c.fileName || '');
      if (c.download) {
        a.href = 'download/' + encodeURIComponent(c.download) + '?token=' + encodeURIComponent(token);
        a.download = c.fileName || '';
      }
      return a;
    },
    button(c, f) {
      const b = el('button', c.default ? 'default' : '', c.caption || c.hint || '');
      b.type = 'button';
      if (!c.caption && c.hint) b.setAttribute('aria-label', c.hint);
      b.onclick = () => send(f.id, c.name, 'click');
      return b;
    },
    checkbox(c, f) {
      const wrap = el('label', 'row');
      const i = el('input');
      i.type = 'checkbox';
      i.checked = !!c.checked;
      i.onchange = () => send(f.id, c.name, 'check', i.checked);
      wrap.append(i, el('span', null, c.caption || ''));
      wrap.focusTarget = i;
      return wrap;
    },
    radio(c, f) {
      const wrap = el('label', 'row');
      const i = el('input');
      i.type = 'radio';
      i.checked = !!c.checked;
      i.onchange = () => send(f.id, c.name, 'check', true);
      wrap.append(i, el('span', null, c.caption || ''));
      return wrap;
    },
    radiogroup(c, f) {
      const fs = el('fieldset', 'column');
      if (c.caption) fs.append(el('legend', null, c.caption));
      (c.items || []).forEach((text, index) => {
        const wrap = el('label', 'row');
        const i = el('input');
        i.type = 'radio';
        i.name = f.id + '/' + c.name;
        i.checked = index === c.itemIndex;
        i.onchange = () => send(f.id, c.name, 'select', index);
        wrap.append(i, el('span', null, text));
        fs.append(wrap);
      });
      return fs;
    },
    listbox(c, f) {
      const ul = el('ul', 'list');
      (c.items || []).forEach((text, index) => {
        const li = el('li', index === c.itemIndex ? 'selected' : '', text);
        li.dataset.index = index;
        li.onclick = () => listClick(f, c, index);
        ul.append(li);
      });
      return ul;
    },
    checklist(c, f) {
      const ul = el('ul', 'list');
      (c.items || []).forEach((text, index) => {
        const li = el('li', index === c.itemIndex ? 'selected' : '');
        li.dataset.index = index;
        const box = el('input');
        box.type = 'checkbox';
        box.checked = !!(c.checked || [])[index];
        box.disabled = !c.enabled;
        box.onclick = (ev) => ev.stopPropagation();
        box.onchange = () => send(f.id, c.name, 'check', { index, checked: box.checked });
        const span = el('span', 'caption', text);
        li.onclick = () => listClick(f, c, index);
        li.append(box, span);
        ul.append(li);
      });
      return ul;
    },
    combo(c, f) {
      if (c.editable) {
        const i = el('input');
        i.type = 'text';
        i.value = c.text || '';
        const listId = 'dl-' + f.id + '-' + c.name;
        i.setAttribute('list', listId);
        const dl = el('datalist');
        dl.id = listId;
        for (const t of c.items || []) dl.append(Object.assign(el('option'), { value: t }));
        i.oninput = () => send(f.id, c.name, 'change', i.value);
        const wrap = field(c, i);
        wrap.append(dl);
        wrap.focusTarget = i;
        return wrap;
      }
      const s = el('select');
      (c.items || []).forEach((text, index) => {
        const o = el('option', null, text);
        o.value = index;
        s.append(o);
      });
      s.value = c.itemIndex;
      s.onchange = () => send(f.id, c.name, 'select', Number(s.value));
      const wrap = field(c, s);
      wrap.focusTarget = s;
      return wrap;
    },
    edit(c, f) {
      const i = el('input');
      i.type = 'text';
      i.value = c.text || '';
      i.readOnly = !!c.readOnly;
      if (c.maxLength) i.maxLength = c.maxLength;
      i.oninput = () => send(f.id, c.name, 'change', i.value);
      // Leaving the field is an event of its own where the program asks for it; a field that
      // a redraw takes off the page has not been left by the user.
      if (c.exit) i.onblur = () => { if (i.isConnected) send(f.id, c.name, 'exit', i.value); };
      const wrap = field(c, i);
      wrap.focusTarget = i;
      return wrap;
    },
    rowlist(c, f) {
      const t = el('table', 'rowlist');
      (c.rows || []).forEach((row, index) => {
        const tr = el('tr');
        tr.dataset.index = index;
        const box = el('input');
        box.type = 'checkbox';
        box.checked = !!row.checked;
        box.disabled = !c.enabled;
        box.onchange = () => send(f.id, c.name, 'check', { index, checked: box.checked });
        const check = el('td');
        check.append(box);
        tr.append(check, el('td', 'caption', row.caption));
        const cell = el('td');
        if (row.choice !== undefined) {
          const s = el('select');
          s.disabled = !c.enabled;
          if (row.choice < 0) s.append(Object.assign(el('option', null, ''), { value: -1 }));
          (c.choices || []).forEach((text, i) => {
            s.append(Object.assign(el('option', null, text), { value: i }));
          });
          s.value = row.choice;
          s.onchange = () => send(f.id, c.name, 'choose', { index, choice: Number(s.value) });
          cell.append(s);
        }
        tr.append(cell);
        t.append(tr);
      });
      return t;
    },
    date(c, f) {
      const i = el('input');
      i.type = 'date';
      i.value = c.text || '';
      i.onchange = () => send(f.id, c.name, 'change', i.value);
      const wrap = field(c, i);
      wrap.focusTarget = i;
      return wrap;
    },
    memo(c, f) {
      const t = el('textarea');
      t.value = c.text || '';
      t.readOnly = !!c.readOnly;
      t.spellcheck = false;
      t.oninput = () => send(f.id, c.name, 'change', t.value);
      const wrap = field(c, t);
      wrap.focusTarget = t;
      return wrap;
    },
    pages(c, f) {
      const e = el('div', 'column');
      const tabs = el('div', 'tabs');
      const pages = (c.children || []).filter((p) => p.visible);
      (c.children || []).forEach((p, index) => {
        if (!p.visible) return;
        const b = el('button', index === c.activePage ? 'active' : '', p.caption || '');
        b.type = 'button';
        b.onclick = () => send(f.id, c.name, 'select', index);
        tabs.append(b);
      });
      e.append(tabs);
      const active = (c.children || [])[c.activePage] || pages[0];
      if (active) e.append(container({ ...active, caption: '' }, f, 'panel'));
      return e;
    },
    grid(c, f) {
      const t = el('table', 'grid');
      const readOnly = new Set(c.readOnlyCols || []);
      (c.cells || []).forEach((row, r) => {
        const tr = el('tr', r === c.row ? 'selected' : '');
        row.forEach((text, col) => {
          const fixed = r < (c.fixedRows || 0);
          const td = el(fixed ? 'th' : 'td', null, text);
          td.dataset.col = col;
          if (fixed) {
            // A click on a column's header is the grid's own event (editing starts there).
            td.onclick = (ev) => {
              ev.stopPropagation();
              send(f.id, c.name, 'header', col);
            };
          } else if (c.editable && !readOnly.has(col)) {
            td.contentEditable = 'true';
            td.onblur = () => {
              if (td.textContent !== text) send(f.id, c.name, 'edit', { row: r, col, value: td.textContent });
            };
          }
          tr.append(td);
        });
        tr.dataset.row = r;
        tr.onclick = () => send(f.id, c.name, 'select', r);
        t.append(tr);
      });
      if (c.editCell) t.editCell = c.editCell;
      return t;
    },
    progressbar(c) {
      const wrap = el('div', 'progressbar');
      if (c.caption) wrap.append(el('span', 'caption', c.caption));
      const bar = el('progress');
      bar.max = c.max > 0 ? c.max : 1;
      bar.value = c.max > 0 ? c.position : 0;
      const percent = c.max > 0 ? Math.floor((100 * c.position) / c.max) : 0;
      wrap.append(bar, el('span', 'percent', percent + ' %'));
      wrap.dataset.position = c.position;
      wrap.dataset.max = c.max;
      return wrap;
    },
    tree(c, f) {
      const nodes = c.nodes || [];
      const build = (parent) => {
        const ul = el('ul');
        for (const n of nodes.filter((x) => x.parent === parent)) {
          const li = el('li');
          const hasKids = nodes.some((x) => x.parent === n.id);
          if (hasKids) {
            const t = el('button', 'twist', n.expanded ? '−' : '+');
            t.type = 'button';
            t.onclick = () => send(f.id, c.name, 'expand', { id: n.id, expanded: !n.expanded });
            li.append(t);
          }
          if (c.checkBoxes) {
            const box = el('input');
            box.type = 'checkbox';
            box.checked = !!n.checked;
            box.onchange = () => send(f.id, c.name, 'check', { id: n.id, checked: box.checked });
            li.append(box);
          }
          const s = el('span', n.id === c.selected ? 'selected' : '', n.text);
          s.onclick = () => send(f.id, c.name, 'select', n.id);
          li.append(s);
          if (hasKids && n.expanded) li.append(build(n.id));
          ul.append(li);
        }
        return ul;
      };
      const e = el('div', 'tree');
      e.append(build(-1));
      return e;
    },
    buttonbar(c, f) {
      const e = el('div', 'buttonbar');
      (c.entries || []).forEach((entry, index) => {
        if (!entry.visible) return;
        const b = el('button', entry.name.startsWith('btnMDE') ? 'generator' : '', entry.caption);
        b.type = 'button';
        b.dataset.entry = entry.name;
        b.disabled = !entry.enabled || !c.enabled;
        b.onclick = () => send(f.id, c.name, 'click', index);
        e.append(b);
      });
      return e;
    },
    menuitem(c, f) {
      if (c.caption === '-') return el('hr');
      const b = el('button', null, c.caption || '');
      b.type = 'button';
      b.onclick = () => {
        openMenu = null;
        send(f.id, c.name, 'click');
        render();
      };
      return b;
    },
  };

  function draw(ctl, form) {
    if (!ctl.visible) return null;
    const fn = kinds[ctl.kind] || kinds.panel;
    const e = fn(ctl, form);
    e.dataset.name = ctl.name;
    e.dataset.kind = ctl.kind;
    if (ctl.grow) e.classList.add('grow');
    if (ctl.hint) e.title = ctl.hint;
    const target = e.focusTarget || e;
    target.dataset.key = form.id + '/' + ctl.name;
    if (!ctl.enabled && 'disabled' in target) target.disabled = true;
    if (!ctl.enabled && ctl.kind !== 'button') e.classList.add('disabled');
    return e;
  }

  function drawMenu(menu, form) {
    const bar = el('div', 'menu');
    bar.dataset.name = menu.name;
    for (const top of menu.children || []) {
      if (!top.visible) continue;
      const key = form.id + '/' + top.name;
      const wrap = el('div', 'top' + (openMenu === key ? ' open' : ''));
      const b = el('button', null, top.caption || '');
      b.type = 'button';
      b.dataset.name = top.name;
      b.disabled = !top.enabled || !form.enabled;
      b.onclick = () => {
        if ((top.children || []).length === 0) {
          openMenu = null;
          send(form.id, top.name, 'click');
        } else {
          openMenu = openMenu === key ? null : key;
        }
        render();
      };
      const drop = el('div', 'drop');
      for (const item of top.children || []) {
        const d = draw(item, form);
        if (d) drop.append(d);
      }
      wrap.append(b, drop);
      bar.append(wrap);
    }
    return bar;
  }

  function drawForm(f, isMain, trayItems) {
    const e = el('div', 'form' + (isMain ? ' main' : '') + (f.enabled ? '' : ' disabled'));
    e.dataset.form = f.name;
    e.dataset.formId = f.id;
    if (f.setup) e.dataset.setup = f.setup;
    if (f.dialogType) e.dataset.dialogType = f.dialogType;
    if (f.status) e.dataset.status = f.status;
    if (f.width && !isMain) e.style.width = 'min(' + f.width + 'px, calc(100vw - 32px))';
    const title = el('div', 'titlebar');
    title.append(el('span', 'caption', f.caption || ''));
    const close = el('button', 'close', '×');
    close.type = 'button';
    close.title = 'Schließen';
    close.onclick = () => send(f.id, '', 'close');
    title.append(close);
    e.append(title);
    const body = el('div', 'body ' + (f.layout === 'row' ? 'row' : 'column'));
    for (const c of f.children || []) {
      if (c.kind === 'menu') {
        if (c.visible) e.append(drawMenu(c, f));
      } else if (c.kind === 'tray') {
        if (!c.visible) continue;
        const b = el('button', null, c.caption || '');
        b.type = 'button';
        b.dataset.name = c.name;
        b.title = c.hint || 'Fortschrittsanzeige ein- oder ausblenden';
        b.onclick = () => send(f.id, c.name, 'click');
        trayItems.push(b);
      } else {
        const d = draw(c, f);
        if (d) body.append(d);
      }
    }
    e.append(body);
    return e;
  }

  function render() {
    const active = document.activeElement;
    const focusKey = active && active.dataset ? active.dataset.key : null;
    const typing = focusKey && (active.tagName === 'INPUT' || active.tagName === 'TEXTAREA') &&
      active.type !== 'checkbox' && active.type !== 'radio';
    const kept = typing ? { value: active.value, start: active.selectionStart, end: active.selectionEnd } : null;

    const root = document.getElementById('screen');
    const tray = [];
    const nodes = [];
    screen.forms.forEach((f, i) => {
      const e = drawForm(f, i === 0 && !f.modal, tray);
      if (i === 0 && !f.modal) {
        nodes.push(e);
      } else {
        const shade = el('div', 'shade');
        shade.append(e);
        nodes.push(shade);
      }
    });
    root.replaceChildren(...nodes);
    document.getElementById('tray').replaceChildren(...tray);
    document.body.dataset.version = version;
    const top = screen.forms[screen.forms.length - 1];
    document.title = top ? top.caption || 'VELA' : 'VELA';
    // Below a dialog nothing takes the focus or the keyboard.
    nodes.forEach((n, i) => { n.inert = i < nodes.length - 1; });
    const opened = top && top.id !== topFormId;
    topFormId = top ? top.id : null;

    if (focusKey) {
      const again = root.querySelector('[data-key="' + CSS.escape(focusKey) + '"]');
      if (again) {
        // The user's typing wins over a state that has not caught up with it yet.
        if (kept && again.value !== undefined && again.value !== kept.value) again.value = kept.value;
        again.focus();
        if (kept && again.setSelectionRange) {
          try { again.setSelectionRange(kept.start, kept.end); } catch (e) { /* not a text input */ }
        }
      }
    }
    for (const f of screen.forms) {
      if (f.focus && focusRequested.get(f.id) !== f.focus) {
        focusRequested.set(f.id, f.focus);
        const target = root.querySelector('[data-key="' + CSS.escape(f.id + '/' + f.focus) + '"]');
        if (target) target.focus();
      }
    }
    // A grid that asks for a cell to be edited gets it focused with its text selected, once per
    // request.
    for (const t of root.querySelectorAll('table.grid')) {
      const req = t.editCell;
      if (!req || editRequested.get(t.dataset.key) === req.seq) continue;
      editRequested.set(t.dataset.key, req.seq);
      const cell = t.querySelector('tr[data-row="' + req.row + '"] td[data-col="' + req.col + '"]');
      if (!cell || cell.contentEditable !== 'true') continue;
      cell.focus();
      const range = document.createRange();
      range.selectNodeContents(cell);
      const sel = window.getSelection();
      sel.removeAllRanges();
      sel.addRange(range);
    }
    // A window that has just opened takes the focus (unless it asked for a control itself).
    const topElement = topFormElement();
    if (opened && topElement && !topElement.contains(document.activeElement)) {
      const fields = focusables(topElement);
      const first = fields.find((e) => e.matches('input, select, textarea')) ||
        fields.find((e) => e.classList.contains('default')) || fields[0];
      if (first) first.focus();
    }
  }

  function topFormElement() {
    const forms = document.querySelectorAll('#screen .form');
    return forms.length ? forms[forms.length - 1] : null;
  }

  // What Tab may reach in a window, in document order.
  function focusables(root) {
    return [...root.querySelectorAll('button, input, select, textarea, [contenteditable="true"]')]
      .filter((e) => !e.disabled && e.getClientRects().length > 0 && !e.closest('[inert]') &&
        !e.classList.contains('close'));
  }

  // Tab and Shift+Tab stay inside the topmost window.
  function keepTabInside(ev) {
    const top = topFormElement();
    if (!top) return;
    const fields = focusables(top);
    if (!fields.length) {
      ev.preventDefault();
      return;
    }
    const at = fields.indexOf(document.activeElement);
    let next = null;
    if (at < 0) next = ev.shiftKey ? fields[fields.length - 1] : fields[0];
    else if (!ev.shiftKey && at === fields.length - 1) next = fields[0];
    else if (ev.shiftKey && at === 0) next = fields[fields.length - 1];
    if (next) {
      ev.preventDefault();
      next.focus();
    }
  }

  document.addEventListener('keydown', (ev) => {
    if (ended) return;
    if (ev.key === 'Tab') {
      keepTabInside(ev);
      return;
    }
    if (ev.key !== 'Escape' && ev.key !== 'Enter') return;
    if (ev.key === 'Escape' && openMenu) {
      openMenu = null;
      render();
      return;
    }
    if (ev.key === 'Enter' && ev.target && (ev.target.tagName === 'TEXTAREA' || ev.target.tagName === 'BUTTON')) return;
    const top = screen.forms[screen.forms.length - 1];
    if (!top) return;
    ev.preventDefault();
    send(top.id, '', 'key', ev.key);
  });

  document.addEventListener('click', (ev) => {
    if (openMenu && !(ev.target.closest && ev.target.closest('.menu'))) {
      openMenu = null;
      render();
    }
  });

  poll();
})();
