/* KaExport.h - the export macros of libkarvo2.
 *
 * The library is built with hidden visibility; KA_EXPORT marks exactly the
 * functions and classes that form its public interface. KA_HIDDEN keeps a
 * member of an exported class internal: it is never exported (whatever the
 * version script's patterns match), and the library calls it directly. */
#ifndef KA_EXPORT_H
#define KA_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define KA_EXPORT __attribute__((visibility("default")))
#define KA_HIDDEN __attribute__((visibility("hidden")))
#else
#define KA_EXPORT
#define KA_HIDDEN
#endif

#endif /* KA_EXPORT_H */
