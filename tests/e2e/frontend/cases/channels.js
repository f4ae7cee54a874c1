// Channels from the host in the real engine (the recording build's
// `plugin:recorder|stream` sends the messages): which sizes are pasted into
// scripts and which are parked and fetched, the order of delivery when a parked
// message is overtaken by later small ones, and the channel-data fetch texts.
(async function () {
  const internals = window.__BRIDGE_INTERNALS__;
  const {Channel} = window.__BRIDGE__.core;
  // The data ids of the channel-data fetches the page has made so far.
  const fetches = () => internals.invoke('plugin:recorder|fetches');
  const settle = () => new Promise((r) => setTimeout(r, 300));
  const json = (bytes) => JSON.stringify('a'.repeat(bytes - 2));  // a JSON text of exactly `bytes` bytes

  // Streams `messages` and resolves with what arrived once the channel's end
  // has been matched, plus how many channel-data fetches the page made.
  async function stream(messages) {
    const before = (await fetches()).length;
    const received = [];
    const done = new Promise((resolve) => {
      const channel = new Channel((m) => received.push(m instanceof ArrayBuffer ? {bytes: m.byteLength} : {json: m.length + 2}));
      internals.invoke('plugin:recorder|stream', {onEvent: channel, messages}).catch((e) => resolve('failed ' + e));
      const poll = setInterval(() => {
        if (!internals.callbacks.has(channel.id)) { clearInterval(poll); resolve('ended'); }
      }, 20);
    });
    const ended = await Promise.race([done, new Promise((r) => setTimeout(() => r('timed out'), 10000))]);
    await settle();
    return {ended, received, fetched: (await fetches()).slice(before)};
  }

  try {
    const out = {};
    out.json8191 = await stream([{json: json(8191)}]);
    out.json8192 = await stream([{json: json(8192)}]);
    out.bytes1023 = await stream([{bytes: 1023}]);
    out.bytes1024 = await stream([{bytes: 1024}]);
    // A parked first message arrives after the two small ones behind it; the
    // channel hands them on in index order, and the end marker (sent at once)
    // waits for all three.
    out.order = await stream([{json: json(20000)}, {json: json(3)}, {json: json(4)}]);
    const fetchData = (id) => internals.invoke('plugin:__BRIDGE_CHANNEL__|fetch', null,
        {headers: {'Bridge-Channel-Id': id}}).then(() => 'resolved', (e) => e);
    // Every parked body was fetched by its channel; none can be fetched twice.
    out.again = [await fetchData('0'), await fetchData('1')];
    out.missingHeader = await internals.invoke('plugin:__BRIDGE_CHANNEL__|fetch', null, {}).then(() => 'resolved', (e) => e);
    out.badHeader = await fetchData('-1');
    report({channels: out});
  } catch (e) {
    report({channels: {thrown: String(e) + ' ' + e.stack}});
  }
})();
