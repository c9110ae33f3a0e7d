// Creating the control and calling it through its dispatch interface, for the control tests.
#ifndef GK_TESTS_CONTROL_FIXTURE_HPP
#define GK_TESTS_CONTROL_FIXTURE_HPP

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "control.hpp"
#include "geoxfocx.hpp"

namespace control_test {

using namespace gk::com;

// A new object of `clsid` from the module linked into the test, through its class factory.
template <typename T>
inline ComPtr<T> create(const Guid& clsid, const Guid& iid) {
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(DllGetClassObject(&clsid, &IID_IClassFactory, factory.put()), S_OK);
  ComPtr<T> obj;
  if (factory) {
    EXPECT_EQ(factory->CreateInstance(nullptr, iid, obj.put()), S_OK);
  }
  return obj;
}

inline ComPtr<IDispatch> create_control() { return create<IDispatch>(geoxfocx::CLSID_GEOXFLIB, IID_IDispatch); }

inline Result put(IDispatch* d, DispId id, const Variant& v) {
  return d->Invoke(id, DISPATCH_PROPERTYPUT, DispParams{&v, 1}, nullptr, nullptr);
}

inline Variant get(IDispatch* d, DispId id) {
  Variant v;
  EXPECT_EQ(d->Invoke(id, DISPATCH_PROPERTYGET, DispParams{}, &v, nullptr), S_OK) << "dispid " << id;
  return v;
}

inline Result call(IDispatch* d, DispId id, std::initializer_list<Variant> args, Variant* result) {
  const std::vector<Variant> a(args);
  return d->Invoke(id, DISPATCH_METHOD, DispParams{a.data(), static_cast<uint32_t>(a.size())}, result, nullptr);
}

inline DispId id_of(IDispatch* d, const char* name) {
  DispId id = DISPID_UNKNOWN;
  EXPECT_EQ(d->GetIDsOfNames(&name, 1, &id), S_OK) << name;
  return id;
}

}  // namespace control_test

#endif
