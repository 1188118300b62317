/* A tiny shared library for the loader tests; each build says which folder it was built for. */
__attribute__((visibility("default"))) const char* ka_probe_origin(void)
{
    return KA_PROBE_ORIGIN;
}
