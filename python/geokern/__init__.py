"""GeoKern: geodetic coordinate transformations between systems named by mini-labels
(``utm32_euref89``, ``geo_euref89``, ``s34j``, ...) or EPSG codes (``EPSG:25832``), on NumPy
arrays.

    >>> import geokern
    >>> t = geokern.Transformer("EPSG:25832", "geo_euref89")
    >>> lat, lon = t.transform([6175804.022], [724351.929])

Coordinates come and go in the engine's order, northing (latitude) first, easting (longitude)
second, whatever order the label prints in; geographic values are degrees, all others metres.
"""
import os as _os

import numpy as _np

from . import _geokern

__all__ = ["Transformer", "TransformError", "LabelError", "describe", "geoid_height",
           "set_table_dir", "table_dir", "epsg_of"]
__version__ = "0.1.0"

LabelError = _geokern.LabelError
LabelError.__doc__ = "A label or EPSG code that names no coordinate system we can use."


class TransformError(RuntimeError):
    """Some points were not transformed. ``index`` is the first of them, ``status`` its
    status (see ``geokern.status_text``)."""

    def __init__(self, message, index=None, status=None):
        super().__init__(message)
        self.index = index
        self.status = status


_geokern._set_transform_error(TransformError)

# An installed package carries its data; a built tree uses the data it was built with.
_DATA = _os.path.join(_os.path.dirname(__file__), "data")
if not _os.environ.get("GEOKERN_TABDIR") and _os.path.isfile(_os.path.join(_DATA, "def_grs.txt")):
    _geokern.settabdir(_DATA)


class Transformer:
    """Transforms points from the system of ``src`` to that of ``dst`` (mini-labels or
    ``EPSG:<code>``). ``geoid``: ``"auto"`` (heights through the geoid where the labels need
    it), ``"on"`` or ``"off"``.

    The labels are read once; a Transformer can be pickled (it is rebuilt from its texts), so
    it travels to Dask workers."""

    def __init__(self, src, dst, geoid="auto"):
        self._t = _geokern._Transformer(str(src), str(dst), geoid)
        self._args = (str(src), str(dst), geoid)

    @classmethod
    def from_crs(cls, crs_from, crs_to, geoid="auto"):
        """The same as ``Transformer(crs_from, crs_to)``, under the name pyproj users know."""
        return cls(crs_from, crs_to, geoid)

    def __reduce__(self):
        return (Transformer, self._args)

    def __repr__(self):
        return "Transformer(%r, %r)" % (self._args[0], self._args[1])

    @property
    def source(self):
        """The source label (an EPSG code resolved to its label)."""
        return self._t.source_label

    @property
    def target(self):
        return self._t.target_label

    def transform(self, n, e, h=None, errors="raise", inplace=False):
        """Transforms arrays (or scalars) of northings/latitudes ``n`` and eastings/longitudes
        ``e``, and heights ``h`` when given. Returns ``(n, e)`` or ``(n, e, h)`` as float64
        arrays. float64 inputs are read in place, whatever their strides.

        ``inplace=True`` writes the results into ``n``, ``e`` (and ``h``), which must then be
        writable one-dimensional float64 arrays, and returns them: no new arrays are made.

        ``errors="raise"``: a point that cannot be transformed raises TransformError naming the
        first one. ``errors="status"``: nothing is raised; the per-point statuses (int32: 0
        ok, -1 and -2 warnings with a valid result, below -2 failed and NaN in the outputs)
        are returned as a last array."""
        if errors not in ("raise", "status"):
            raise ValueError("errors must be 'raise' or 'status', not %r" % (errors,))
        return self._t.transform(n, e, h, errors == "status", bool(inplace))


def describe(label):
    """The description of a label (or EPSG code) as the library prints it."""
    return _geokern.describe(str(label))


def geoid_height(n, e, label="geo_wgs84"):
    """Geoid heights in metres from the bundled standard geoid (EGM96) at points of ``label``
    (degrees for geographic labels); NaN where no table covers a point."""
    return _geokern.geoid_height(n, e, str(label))


def epsg_of(label):
    """The EPSG code of a label, or None."""
    code = _geokern.epsg_of(str(label))
    return code or None


def set_table_dir(path):
    """Use another table directory (the folder of def_grs.txt, manager.tab, ...)."""
    _geokern.settabdir(_os.fspath(path))


def table_dir():
    return _geokern.gettabdir()


status_text = _geokern.status_text
