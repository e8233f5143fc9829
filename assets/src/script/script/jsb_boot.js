// Boot script: the first script the host runs, before main.js.
log("jsb_boot: script host up, game helper " + typeof qn.GameHelper);
