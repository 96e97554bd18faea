// The shipped shared object is linked from the library's whole archive; this
// file only gives its target a source of its own, as the build tool requires.
