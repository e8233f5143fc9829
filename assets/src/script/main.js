// Placeholder script packed into script.zpk by the build.
