/*
 * GEOXFLIB: a compact interface to the GeoKern core for point transformations.
 *
 * The library does not link against the core: the first GEOXF_InitLibrary loads
 * "libGeoKern.so" at run time (first through the system's search order, then from the
 * directory of libGEOXFLIB.so itself when it runs under that name), checks its file size
 * against the core built with this wrapper, and binds gd_trans, conv_lab, geoid_i, geoid_c
 * and settabdir by name (and gd_trans_n when the core has it: it speeds up the array call).
 * Initialisation is reference-counted; the last GEOXF_TerminateLibrary closes the geoid
 * tables, frees every projection handle and unloads the core.
 *
 * Points are (x, y, z): x easting or longitude, y northing or latitude, z height, in the
 * label's units (metres; radians for geographic labels). All functions are thread-safe: one
 * recursive lock serialises every call into the core.
 *
 * Prompts (the load and validation messages) go through a replaceable handler; see
 * GEOXF_SetPromptHandler. Without one, messages are written to standard error and an OK/Cancel
 * question is answered from env GEOXF_PROMPT_ANSWER ("ok" or "cancel"), else on the terminal,
 * else (unattended) with Cancel.
 */
#ifndef GEOXFLIB_H
#define GEOXFLIB_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(GEOXFLIB_BUILD)
#define GEOXF_API __attribute__((visibility("default")))
#else
#define GEOXF_API
#endif

/* Result codes of every wrapper function that returns one. The core's own (negative) status
 * reaches the caller only through the status output of GEOXF_TransformViaHandle. */
enum {
  GEOXF_OK = 0,               /* success */
  GEOXF_BAD_LABEL = 1,        /* a label gives no projection handle */
  GEOXF_TRANSFORM_FAILED = 2, /* the core reported a transformation error */
  GEOXF_CORE_FAULT = 3,       /* the core's call raised a fault (or the core is not loaded) */
  GEOXF_GEOID_FAILED = 4,     /* the geoid tables were not initialised */
  GEOXF_INIT_FAILED = 5,      /* core not loaded, declined by the validation, or an export missing */
  GEOXF_GEOID_ALREADY = 6,    /* the geoid tables were already initialised */
  GEOXF_BAD_ARGUMENT = 7      /* GEOXF_TransformArrayViaHandle only: no such array or count */
};

/* A projection handle: an opaque parsed label, cached by its label text. */
typedef void* GEOXF_HANDLE;

/* Copies "GEOXFLIB 2.0 B15X (DLL)" into buffer: at most length characters; the rest of a
 * longer buffer is filled with NULs, and with length 23 or less no NUL is written. Returns
 * buffer. Needs no initialisation. */
GEOXF_API char* GEOXF_GetVersionID(char* buffer, int length);

/* Loads and binds the core on the first call, counts later ones. GEOXF_OK or
 * GEOXF_INIT_FAILED (after one message for a core that was not found or was declined; with
 * no message when an export is missing). */
GEOXF_API int GEOXF_InitLibrary(void);
GEOXF_API int GEOXF_InitLibrary2(void);

/* Undoes one successful initialisation; the last one unloads the core and invalidates every
 * handle, whatever its count. Without a matching initialisation: no effect. */
GEOXF_API void GEOXF_TerminateLibrary(void);

/* Handle of a mini-label (same text: the same handle, counted), or null when the text gives
 * no label record. The texts that make the core's label reader list, read or print
 * ("input", "in_u_#", "output", "OUTPUT", "SURVEY" and a leading '&', '?' or '*') are no
 * labels here. At most 24 handles are cached; beyond that, a new label replaces the first
 * cached handle nobody holds, or is handed out unregistered (freed by its release). */
GEOXF_API GEOXF_HANDLE GEOXF_CreateProjectionHandle(const char* label);

/* Gives a handle back; a cached handle stays cached for reuse. Null: nothing. */
GEOXF_API void GEOXF_ReleaseProjectionHandle(GEOXF_HANDLE handle);

/* Transforms (x, y, z) from the system of in to that of out. GEOXF_OK (core status 0, -1 or
 * -2, or a successful horizon fallback), GEOXF_TRANSFORM_FAILED (status -3 or lower) or
 * GEOXF_CORE_FAULT (outputs and status untouched). status receives the core's status, or -2
 * after a horizon fallback. */
GEOXF_API int GEOXF_TransformViaHandle(GEOXF_HANDLE in, GEOXF_HANDLE out, double x, double y,
                                       double z, double* x_out, double* y_out, double* z_out,
                                       int* status);

/* Transforms count points from the system of in to that of out: point k is (x[k], y[k], z[k])
 * (z null: every height 0) into (x_out[k], y_out[k], z_out[k]). results[k] and status[k] are
 * exactly what GEOXF_TransformViaHandle returns and stores for that point (GEOXF_OK,
 * GEOXF_TRANSFORM_FAILED or GEOXF_CORE_FAULT; a point of GEOXF_CORE_FAULT keeps its outputs and
 * status as they were), the coordinates within 5e-9 m (1e-14 rad): the core works the points
 * in blocks with vector kernels where it has them, or point by point when it lacks its batch
 * entry. Horizon workaround and geoid handling as for one point. x_out, y_out, z_out, status
 * and results may be null (not written); an output array may be its input array (in place).
 * Returns the largest code of the points (GEOXF_OK for count 0), or GEOXF_BAD_ARGUMENT with
 * nothing written when count is negative or x or y is null with count above 0. */
GEOXF_API int GEOXF_TransformArrayViaHandle(GEOXF_HANDLE in, GEOXF_HANDLE out, int count,
                                            const double* x, const double* y, const double* z,
                                            double* x_out, double* y_out, double* z_out,
                                            int* status, int* results);

/* As GEOXF_TransformViaHandle through cached handles of the two labels; GEOXF_BAD_LABEL when
 * either label gives no handle. */
GEOXF_API int GEOXF_Transform(const char* in_label, const char* out_label, double x, double y,
                              double z, double* x_out, double* y_out, double* z_out);

/* Points the core at folder (the directory of manager.tab and the geoid tables; a missing
 * final '/' is added) and opens the standard geoid list once per load of the core. A null or
 * empty folder means the setting env GEOXF_GEOID_DIR, else the data folder this library was
 * built with. GEOXF_OK, GEOXF_GEOID_ALREADY, or GEOXF_GEOID_FAILED (core not loaded, tables
 * not opened, or a folder that with its final '/' does not fit 260 characters, NUL included:
 * refused, never cut). After success every transformation converts heights through the geoid
 * tables. */
GEOXF_API int GEOXF_InitialiseGeoidLibrary(const char* folder);

/* Switches the horizon workaround for s34j, s34s and s45b on (non-zero) or off (0). While on,
 * a transformation that the core reports with -2 or -3 and that involves one of these systems
 * is answered by an affine map through "utm32_wgs84", fitted on three reference points per
 * system when switched on (result GEOXF_OK, status -2, z_out 0). Needs an initialised library. */
GEOXF_API void GEOXF_EnableHorizonWorkaround(int enable);

/* Prompts. buttons: GEOXF_PROMPT_OK (an OK button only) or GEOXF_PROMPT_OK_CANCEL; the handler
 * returns GEOXF_ANSWER_OK or GEOXF_ANSWER_CANCEL. A null handler restores the default
 * described at the top. context is handed to every call. */
enum { GEOXF_PROMPT_OK = 0, GEOXF_PROMPT_OK_CANCEL = 1 };
enum { GEOXF_ANSWER_OK = 1, GEOXF_ANSWER_CANCEL = 2 };
typedef int (*GEOXF_PromptHandler)(void* context, const char* caption, const char* text,
                                   int buttons);
GEOXF_API void GEOXF_SetPromptHandler(GEOXF_PromptHandler handler, void* context);

#ifdef __cplusplus
}
#endif

#endif /* GEOXFLIB_H */
