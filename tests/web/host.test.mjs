// The host in a browser: the main menu's links open in a new tab (the rating and more
// games pages at the store's web address), e-mail goes to a mailto: link with the
// subject and a plain-text body, and sharing uses the browser's share sheet where it
// has one (a dismissed sheet opens nothing), otherwise the network's share page in a
// new tab. Every call is in the trace as on the desktop. Pages elsewhere are never
// fetched: the browser context answers them itself.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { DESKTOP, GamePage, browserAndSite } from './lib.mjs';

const site = browserAndSite();

// Records what the page opens instead of leaving it: mailto: links, and (when asked)
// a share sheet that shares or is dismissed.
function recordOpens(share) {
  window.__opened = [];
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (this.href.startsWith('mailto:')) window.__opened.push(this.href);
    else click.call(this);
  };
  if (share) {
    navigator.share = (data) => {
      window.__opened.push({ share: data });
      return share === 'dismiss' ? Promise.reject(new DOMException('dismissed', 'AbortError')) : Promise.resolve();
    };
  }
}

async function openMenu(share) {
  const context = await site.browser.newContext(DESKTOP);
  await context.addInitScript(recordOpens, share);
  // Nothing leaves this machine: a page elsewhere is answered here with a stand-in.
  await context.route((u) => u.hostname !== '127.0.0.1', (route) =>
    route.fulfill({ contentType: 'text/html', body: '<p>a page elsewhere</p>' }));
  const page = await context.newPage();
  const game = new GamePage(page, context);
  await game.goto(site.url + '?trace&nosw');
  await game.ready();
  return game;
}

const answered = (game, opened) => game.waitTrace((t) => t.type === 'host' && t.method === 'opened' && t.opened === opened, 'the answer');

test('links open in a new tab; e-mail through mailto:', async () => {
  const game = await openMenu(null);
  try {
    const [tab] = await Promise.all([game.context.waitForEvent('page'), game.click(await game.locate('tag', 3))]); // RATE ME
    await answered(game, true);
    await tab.waitForURL(/^https:\/\/play\.google\.com\/store\/apps\/details\?id=/);
    const link = game.trace.find((t) => t.type === 'host' && t.method === 'openLink');
    assert.match(link.url, /^(market|https):/);
    await tab.close();

    await game.click(await game.locate('tag', 15)); // e-mail
    await game.waitTrace((t) => t.type === 'host' && t.method === 'sharedPresentEmailComposer', 'the composer');
    await game.until(() => window.__opened.length > 0, null, 'the mailto link');
    const [mail] = await game.page.evaluate(() => window.__opened);
    assert.match(mail, /^mailto:[^?]*\?subject=[^&]+&body=/);
    assert.doesNotMatch(decodeURIComponent(mail), /<a |<br/i, 'the body is plain text');
  } finally {
    await game.close();
  }
});

for (const [how, share] of [['shares through the share sheet', 'share'], ['opens nothing when the sheet is dismissed', 'dismiss'], ['opens the share page without a sheet', null]]) {
  test(`Facebook ${how}`, async () => {
    const game = await openMenu(share);
    try {
      const tabs = [];
      game.context.on('page', (p) => tabs.push(p));
      await game.click(await game.locate('tag', 13)); // Facebook
      await answered(game, share !== 'dismiss');
      await game.frames(10);
      const opened = await game.page.evaluate(() => window.__opened);
      if (share) {
        assert.equal(opened.length, 1);
        assert.ok(opened[0].share.url.length > 0 && opened[0].share.text.length > 0, JSON.stringify(opened[0]));
        assert.equal(tabs.length, 0, 'no tab beside the sheet');
      } else {
        assert.equal(tabs.length, 1);
        await tabs[0].waitForURL(/^https:\/\/www\.facebook\.com\/sharer\/sharer\.php\?u=/);
      }
    } finally {
      await game.close();
    }
  });
}
