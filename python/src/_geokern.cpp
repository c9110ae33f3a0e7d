// The geokern Python extension: transformers over NumPy arrays on the core's C interface.
//
// Inputs are read in place when they are float64 with a positive stride (no copy); other
// dtypes are converted once, and angles and broadcast scalars go through a block buffer. The
// work runs with the GIL released, on the core's batch path, and without a lock of this module:
// the core keeps its plans per thread. Only the label reader, which writes to stdout, and the
// table directory are serialised.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "geokern.h"

namespace py = pybind11;

namespace {

constexpr double kDeg = 0.017453292519943295;  // pi / 180
// Guards what is not per thread: the stdout swap of read_label and the table directory.
std::mutex g_core;
// Points per call of the batch path: its converted-input buffers stay in the cache.
constexpr py::ssize_t kBlock = 4096;

struct LabelError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The label text of an "EPSG:<code>" reference, or text itself.
std::string resolve(const std::string& text) {
  char label[64];
  char why[512] = "";
  const int r = epsg_lab(text.c_str(), label, sizeof label, why, sizeof why);
  if (r < 0) throw LabelError(why);
  return r == 1 ? std::string(label) : text;
}

// The label reader writes its diagnostics to standard output; they are caught here and become
// the exception's text.
int read_label(const std::string& text, geo_lab* lab, std::string* said) {
  if (text.size() > 256) throw LabelError("label longer than 256 characters: refused");
  if (conv_lab_is_operation(text.c_str())) throw LabelError("\"" + text + "\" is not a label");
  std::fflush(stdout);
  char* buf = nullptr;
  std::size_t len = 0;
  FILE* sink = open_memstream(&buf, &len);
  int r = 0;
  {
    // conv_lab prints to stdout; point it at the sink for the call.
    FILE* saved = stdout;
    if (sink != nullptr) stdout = sink;
    r = conv_lab(text.c_str(), lab, "");
    stdout = saved;
  }
  if (sink != nullptr) {
    std::fclose(sink);
    if (buf != nullptr) *said = std::string(buf, len);
    std::free(buf);
  }
  return r;
}

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == ';')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == '\n' || s[i] == ' ' || s[i] == '*')) ++i;
  return s.substr(i);
}

struct Side {
  std::string text;  // as given
  std::string label;
  geo_lab lab{};
  bool angular = false;
  bool easting_first = false;
  int ncoord = 2;
};

void load(const std::string& text, Side* s) {
  s->text = text;
  s->label = resolve(text);
  std::string said;
  const int r = read_label(s->label, &s->lab, &said);
  if (r <= 0) {
    std::string msg = "unknown label \"" + s->label + "\"";
    if (s->label != text) msg += " (" + text + ")";
    said = trim(said);
    if (!said.empty()) msg += ": " + said;
    if (r == 0 || r == -1) msg += " (table directory " + std::string(gettabdir()) + ")";
    throw LabelError(msg);
  }
  if (r != CRD_LAB) throw LabelError("\"" + text + "\" is not a coordinate label");
  const crd_lab& c = s->lab.u_c_lab;
  s->angular = c.cstm == 2 || (c.cstm == 7 && c.mode == 6);
  s->easting_first = c.p_seq == 1;
  s->ncoord = c.ncoord;
}

std::string status_text(int st, const char* fnc) {
  char text[GK_STATUS_LNG];
  s_status(text, fnc, st, "", "", 0.0, 0.0);
  return trim(text);
}

using Array = py::array_t<double, py::array::forcecast>;

// A view of a 1-D float64 array: data and stride in elements (no copy for float64 input of any
// stride; anything else becomes one contiguous float64 array).
struct View {
  py::array keep;
  const char* data = nullptr;
  py::ssize_t stride = 0;  // bytes
  py::ssize_t n = 0;
  double at(py::ssize_t i) const { return *reinterpret_cast<const double*>(data + i * stride); }
};

View view(const py::handle& obj, const char* what) {
  View v;
  py::array a = py::isinstance<py::array>(obj) && py::array(py::reinterpret_borrow<py::array>(obj)).dtype().is(py::dtype::of<double>())
                    ? py::reinterpret_borrow<py::array>(obj)
                    : py::array(Array::ensure(obj));
  if (!a) throw py::type_error(std::string(what) + " must be a number or an array of numbers");
  if (a.ndim() > 1) throw py::value_error(std::string(what) + " must be one-dimensional");
  v.keep = a;
  v.data = static_cast<const char*>(a.data());
  v.n = a.ndim() == 0 ? 1 : a.shape(0);
  v.stride = a.ndim() == 0 ? 0 : a.strides(0);
  return v;
}

class Transformer {
 public:
  Transformer(const std::string& src, const std::string& dst, const std::string& geoid)
      : geoid_(geoid) {
    if (geoid == "auto")
      request_ = 0;
    else if (geoid == "on")
      request_ = 1;
    else if (geoid == "off")
      request_ = -1;
    else
      throw py::value_error("geoid must be 'auto', 'on' or 'off', not '" + geoid + "'");
    std::lock_guard<std::mutex> hold(g_core);
    load(src, &from_);
    load(dst, &to_);
  }
  ~Transformer() { geoid_c(&set_, 0, nullptr); }
  Transformer(const Transformer&) = delete;
  Transformer& operator=(const Transformer&) = delete;

  // An output array: element i at data + i * stride bytes.
  struct Out {
    char* data = nullptr;
    py::ssize_t stride = 0;
    double& operator[](py::ssize_t i) const {
      return *reinterpret_cast<double*>(data + i * stride);
    }
  };

  // The first failed point (status below -2) and the number of them.
  struct Failures {
    py::ssize_t count = 0, first = -1;
    int status = 0;
  };

  // Transforms count points into no, eo (and ho); st receives the statuses when not null.
  // Failed points get NaN.
  Failures run(const View& n, const View& e, const View* h, py::ssize_t count, Out no, Out eo,
               const Out* ho, int32_t* st) {
    const double fi = from_.angular ? kDeg : 1.0;
    const double fo = to_.angular ? 1.0 / kDeg : 1.0;
    Failures failed;
    const py::ssize_t cap = std::min(count, kBlock);
    std::vector<double> buf(static_cast<std::size_t>(3 * cap));
    std::vector<int32_t> own_st(st == nullptr ? static_cast<std::size_t>(cap) : 0);
    // The transformer's geoid set keeps its open tables between calls, but a set may serve
    // one thread at a time: a call that finds it busy opens its own.
    std::unique_lock<std::mutex> own(set_lock_, std::try_to_lock);
    geoid_set local{};
    geoid_set* set = own.owns_lock() ? &set_ : &local;
    {
      py::gil_scoped_release free;
      for (py::ssize_t start = 0; start < count; start += kBlock) {
        const py::ssize_t m = std::min(count - start, kBlock);
        // The array itself where the core can read it as it is, else a converted copy.
        auto input = [&](const View& v, double* b, double f, std::size_t* stride) {
          if (f == 1.0 && v.stride > 0) {
            *stride = static_cast<std::size_t>(v.stride);
            return reinterpret_cast<const double*>(v.data + start * v.stride);
          }
          for (py::ssize_t i = 0; i < m; ++i) b[i] = v.at(start + i) * f;
          *stride = sizeof(double);
          return static_cast<const double*>(b);
        };
        std::size_t sn = 0, se = 0, sh = 0;
        const double* pn = input(n, buf.data(), fi, &sn);
        const double* pe = input(e, buf.data() + cap, fi, &se);
        const double* ph = h != nullptr ? input(*h, buf.data() + 2 * cap, 1.0, &sh) : nullptr;
        int32_t* bst = st != nullptr ? st + start : own_st.data();
        const int worst = gd_trans_n(
            &from_.lab, &to_.lab, static_cast<std::size_t>(m), pn, sn, pe, se, ph, sh,
            &no[start], static_cast<std::size_t>(no.stride), &eo[start],
            static_cast<std::size_t>(eo.stride), ho != nullptr ? &(*ho)[start] : nullptr,
            ho != nullptr ? static_cast<std::size_t>(ho->stride) : 0, nullptr, 0, bst, 0,
            request_, set, "", nullptr);
        if (worst >= ST_TOLERANCE) {
          if (fo != 1.0)
            for (py::ssize_t i = start; i < start + m; ++i) {
              no[i] *= fo;
              eo[i] *= fo;
            }
          continue;
        }
        for (py::ssize_t i = start; i < start + m; ++i) {
          const int32_t si = bst[i - start];
          if (si < ST_TOLERANCE) {
            if (failed.count++ == 0) {
              failed.first = i;
              failed.status = si;
            }
            no[i] = eo[i] = std::nan("");
            if (ho != nullptr) (*ho)[i] = std::nan("");
          } else if (fo != 1.0) {
            no[i] *= fo;
            eo[i] *= fo;
          }
        }
      }
    }
    geoid_c(&local, 0, nullptr);
    return failed;
  }

  // An array the results may be written into: float64, one-dimensional, writable, with a
  // positive stride.
  static py::array writable(const py::object& obj, const char* what) {
    if (!py::isinstance<py::array>(obj))
      throw py::type_error(std::string("inplace: ") + what + " must be a NumPy array");
    py::array a = py::reinterpret_borrow<py::array>(obj);
    if (!a.dtype().is(py::dtype::of<double>()) || a.ndim() != 1 || !a.writeable() ||
        a.strides(0) <= 0)
      throw py::value_error(std::string("inplace: ") + what +
                            " must be a writable one-dimensional float64 array");
    return a;
  }

  py::object transform(const py::object& n, const py::object& e, const py::object& h,
                       bool statuses, bool inplace) {
    const View vn = view(n, "n"), ve = view(e, "e");
    View vh;
    const bool with_h = !h.is_none();
    if (with_h) vh = view(h, "h");
    const py::ssize_t count = std::max(vn.n, ve.n);
    if ((vn.n != count && vn.n != 1) || (ve.n != count && ve.n != 1) ||
        (with_h && vh.n != count && vh.n != 1))
      throw py::value_error("n, e and h must have the same length");
    // A scalar stands for every point.
    View* all[3] = {const_cast<View*>(&vn), const_cast<View*>(&ve), with_h ? &vh : nullptr};
    for (View* v : all)
      if (v != nullptr && v->n == 1) v->stride = 0;
    py::array no, eo, ho;
    if (inplace) {
      no = writable(n, "n");
      eo = writable(e, "e");
      if (with_h) ho = writable(h, "h");
      if (no.shape(0) != count || eo.shape(0) != count || (with_h && ho.shape(0) != count))
        throw py::value_error("inplace: n, e and h must have the same length");
      if (no.data() == eo.data() || (with_h && (ho.data() == no.data() || ho.data() == eo.data())))
        throw py::value_error("inplace: n, e and h must be different arrays");
    } else {
      no = py::array_t<double>(count);
      eo = py::array_t<double>(count);
      if (with_h) ho = py::array_t<double>(count);
    }
    auto out = [](py::array& a) {
      return Out{static_cast<char*>(a.mutable_data()), a.ndim() == 0 ? 0 : a.strides(0)};
    };
    const Out oh = with_h ? out(ho) : Out{};
    py::array_t<int32_t> st(statuses ? count : 0);
    const Failures failed = run(vn, ve, with_h ? &vh : nullptr, count, out(no), out(eo),
                                with_h ? &oh : nullptr, statuses ? st.mutable_data() : nullptr);
    if (failed.count > 0 && !statuses)
      throw TransformFailed{failed.first, failed.status, failed.count, count};
    py::tuple res(2 + (with_h ? 1 : 0) + (statuses ? 1 : 0));
    int k = 0;
    res[k++] = no;
    res[k++] = eo;
    if (with_h) res[k++] = ho;
    if (statuses) res[k++] = st;
    return res;
  }

  struct TransformFailed {
    py::ssize_t index;
    int status;
    py::ssize_t failed, count;
  };

  const Side& from() const { return from_; }
  const Side& to() const { return to_; }
  const std::string& geoid() const { return geoid_; }

 private:
  Side from_, to_;
  std::string geoid_;
  int8_t request_ = 0;
  std::mutex set_lock_;
  geoid_set set_{};
};

std::string describe(const std::string& text) {
  Side s;
  std::lock_guard<std::mutex> hold(g_core);
  load(text, &s);
  char* buf = nullptr;
  std::size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  if (f == nullptr) throw std::bad_alloc();
  conv_lab("OUTPUT", &s.lab, f);
  std::fclose(f);
  std::string out(buf != nullptr ? buf : "", len);
  std::free(buf);
  // The data are Latin-1; Python strings are Unicode.
  std::string utf8;
  for (unsigned char c : out) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// Geoid heights (metres) of the standard geoid list at points of a label (degrees when
// geographic, else metres); NaN where no table covers the point.
py::array_t<double> geoid_height(const py::object& n, const py::object& e,
                                 const std::string& label) {
  Side s;
  View vn = view(n, "n"), ve = view(e, "e");
  if (vn.n != ve.n && vn.n != 1 && ve.n != 1) throw py::value_error("n and e must have the same length");
  const py::ssize_t count = std::max(vn.n, ve.n);
  if (vn.n == 1) vn.stride = 0;
  if (ve.n == 1) ve.stride = 0;
  py::array_t<double> out(count);
  double* o = out.mutable_data();
  std::string failure;
  geoid_set set{};
  {
    std::lock_guard<std::mutex> hold(g_core);
    load(label, &s);
  }
  char report[GK_STATUS_LNG] = "";
  if (geoid_i("STD", GEOID, &set, report) < 0)
    failure = "the standard geoid tables could not be opened in " + std::string(gettabdir());
  if (failure.empty()) {
    const double f = s.angular ? kDeg : 1.0;
    py::gil_scoped_release free;
    for (py::ssize_t i = 0; i < count; ++i) {
      double v = 0.0;
      const int st = gd_t_val(&s.lab, vn.at(i) * f, ve.at(i) * f, &v, &set, nullptr);
      o[i] = st < ST_TOLERANCE ? std::nan("") : v;
    }
  }
  geoid_c(&set, 0, nullptr);
  if (!failure.empty()) throw std::runtime_error(failure);
  return out;
}

// The C path the Python call is measured against: gd_trans_n over plain contiguous arrays,
// no NumPy; seconds of the thread's CPU time for count points.
double bench_c_path(const std::string& src, const std::string& dst, py::ssize_t count) {
  Side a, b;
  {
    std::lock_guard<std::mutex> hold(g_core);
    load(src, &a);
    load(dst, &b);
  }
  const auto size = static_cast<std::size_t>(count);
  std::vector<double> n(size), e(size), no(size), eo(size);
  std::vector<int32_t> st(size);
  for (std::size_t i = 0; i < size; ++i) {
    n[i] = 6100000.0 + static_cast<double>(i % 1000) * 100.0;
    e[i] = 500000.0 + static_cast<double>(i % 997) * 100.0;
  }
  geoid_set set{};
  py::gil_scoped_release free;
  // Thread CPU time: the figure is a ratio, and the machine may be busy with other work.
  timespec t0{}, t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  gd_trans_n(&a.lab, &b.lab, size, n.data(), 0, e.data(), 0, nullptr, 0, no.data(), 0,
             eo.data(), 0, nullptr, 0, nullptr, 0, st.data(), 0, 0, &set, "", nullptr);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  geoid_c(&set, 0, nullptr);
  return static_cast<double>(t1.tv_sec - t0.tv_sec) + 1e-9 * static_cast<double>(t1.tv_nsec - t0.tv_nsec);
}

}  // namespace

PYBIND11_MODULE(_geokern, m) {
  m.doc() = "GeoKern core bindings (use the geokern package)";
  py::register_exception<LabelError>(m, "LabelError", PyExc_ValueError);
  static py::object transform_error = py::none();
  m.def("_set_transform_error", [](py::object cls) { transform_error = cls; });
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const Transformer::TransformFailed& f) {
      const std::string msg = std::to_string(f.failed) + " of " + std::to_string(f.count) +
                              " points not transformed; the first at index " +
                              std::to_string(f.index) + ": status " + std::to_string(f.status) +
                              " (" + status_text(f.status, "gd_trans") + ")";
      if (transform_error.is_none()) {
        PyErr_SetString(PyExc_RuntimeError, msg.c_str());
      } else {
        py::object exc = transform_error(msg, f.index, f.status);
        PyErr_SetObject(transform_error.ptr(), exc.ptr());
      }
    }
  });

  py::class_<Transformer>(m, "_Transformer")
      .def(py::init<const std::string&, const std::string&, const std::string&>(), py::arg("src"),
           py::arg("dst"), py::arg("geoid") = "auto")
      .def("transform", &Transformer::transform, py::arg("n"), py::arg("e"),
           py::arg("h") = py::none(), py::arg("statuses") = false, py::arg("inplace") = false)
      .def_property_readonly("source_text", [](const Transformer& t) { return t.from().text; })
      .def_property_readonly("target_text", [](const Transformer& t) { return t.to().text; })
      .def_property_readonly("source_label", [](const Transformer& t) { return t.from().label; })
      .def_property_readonly("target_label", [](const Transformer& t) { return t.to().label; })
      .def_property_readonly("geoid", &Transformer::geoid)
      .def_property_readonly("source_angular", [](const Transformer& t) { return t.from().angular; })
      .def_property_readonly("target_angular", [](const Transformer& t) { return t.to().angular; });

  m.def("describe", &describe, py::arg("label"));
  m.def("geoid_height", &geoid_height, py::arg("n"), py::arg("e"), py::arg("label"));
  m.def("resolve", [](const std::string& t) {
    std::lock_guard<std::mutex> hold(g_core);
    return resolve(t);
  });
  m.def("epsg_of", [](const std::string& label) {
    std::lock_guard<std::mutex> hold(g_core);
    return epsg_of_lab(label.c_str());
  });
  m.def("settabdir", [](const std::string& dir) {
    std::lock_guard<std::mutex> hold(g_core);
    std::string d = dir;
    if (d.empty() || d.back() != '/') d += '/';
    if (d.size() > 511) throw py::value_error("table directory longer than 511 characters");
    settabdir(d.c_str());
  });
  m.def("gettabdir", [] {
    std::lock_guard<std::mutex> hold(g_core);
    return std::string(gettabdir());
  });
  m.def("status_text", [](int st) { return status_text(st, "gd_trans"); });
  m.def("_bench_c_path", &bench_c_path);
}
