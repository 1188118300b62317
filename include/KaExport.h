/* KaExport.h - the one export macro of libkarvo2.
 *
 * The library is built with hidden visibility; KA_EXPORT marks exactly the
 * functions and classes that form its public interface. */
#ifndef KA_EXPORT_H
#define KA_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define KA_EXPORT __attribute__((visibility("default")))
#else
#define KA_EXPORT
#endif

#endif /* KA_EXPORT_H */
