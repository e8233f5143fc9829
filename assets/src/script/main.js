// Main script: runs once at start-up, after the boot script.
log("main.js: game box scripts ready");
