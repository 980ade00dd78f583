/* Preloaded into the sanitizer runs: libraries are never unloaded, so that LeakSanitizer can still name
 * the library of an allocation when it reports at exit (a report from an unloaded library names none,
 * and a suppression by library name cannot match it). */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
