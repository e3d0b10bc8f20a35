// The program's version as text, for a person who finds VRES.COM on a disk:
// FIND "VRES 1." VRES.COM and strings show it as a line of its own. The
// link script puts it at the end of the image, after the code and the data,
// where nothing runs or reads it. VRES_VERSION_TEXT ("VRES " and the
// VERSION file's version) comes from the build.

    .section .version_text, "a"
    .ascii  "\r\n", VRES_VERSION_TEXT, "\r\n"
