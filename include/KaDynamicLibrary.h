/// @file
/// KaDynamicLibrary.h - opens one shared library through the platform's dynamic
/// loader, by its bare name first and then from each folder of a list.
///
/// The object owns the loader handle it opened: release() or the destructor
/// closes it, nobody else. Load and release can be overridden by a derived
/// class. An object must not be used from two threads at once.
#ifndef KA_DYNAMIC_LIBRARY_H
#define KA_DYNAMIC_LIBRARY_H

#include "KaExport.h"

#include <string>
#include <vector>

/// One shared library opened through the platform's loader; see KaDynamicLibrary.h.
/// Exported for binary compatibility only (@ref ka_abi_only); new code uses
/// the platform's own loader.
/// @ingroup ka_abi_only
class KA_EXPORT KaDynamicLibrary {
public:
    /// Nothing open, no folders, both flags false.
    KaDynamicLibrary();
    /// Closes an open library as the base release() does, without calling an
    /// override of release().
    virtual ~KaDynamicLibrary();

    KaDynamicLibrary(const KaDynamicLibrary&) = delete;
    KaDynamicLibrary& operator=(const KaDynamicLibrary&) = delete;

    /// Opens `name`, unchanged, then "<dir>/<name>" for each folder in order,
    /// and keeps the first that opens. Returns whether a library is open; when
    /// one already is, returns true without looking at `name`.
    virtual bool load(const std::string& name);
    /// Closes the open library, if any, and clears both flags.
    virtual void release();

    /// False unless a derived class sets it; this class never does.
    bool isAvailable() const;
    /// True once load() has opened a library, until release().
    bool isLoaded() const;

    /// Appends a folder to try, stored unchanged; duplicates are tried twice.
    void appendLibraryDir(const std::string& dir);
    /// Empties the folder list; an open library stays open.
    void removeLibraryDirs();

protected:
    std::vector<std::string> m_libraryDirs; ///< The folders load() tries, in order.
    std::string m_reserved; ///< kept for derived classes; this class never reads or writes it
    void* m_handle;         ///< The loader handle of the open library, or null.
    bool m_available;       ///< What isAvailable() answers.
    bool m_loaded;          ///< What isLoaded() answers.
};

#endif // KA_DYNAMIC_LIBRARY_H
