"""Builds the extension _geokern with the project's CMake build (the core and the pybind11
module) and puts the bundled data into the package, so an installed package needs nothing
from the source tree.

    pip install --no-build-isolation ./python          (see the README for the whole recipe)

GEOKERN_CMAKE_BUILD_DIR: an existing build tree to take the extension from (it is brought up
to date with its target geokern_python); by default python/build/cmake is configured here.
"""
import glob
import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.environ.get("GEOKERN_CMAKE_BUILD_DIR")
        if not build:
            build = os.path.join(HERE, "build", "cmake")
            subprocess.check_call(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                                   "-DGEOKERN_TESTS=OFF", "-DGEOKERN_PYTHON=ON",
                                   "-DGEOKERN_PYTHON_EXECUTABLE=" + sys.executable])
        jobs = str(os.cpu_count() or 2)
        subprocess.check_call(["cmake", "--build", build, "--target", "geokern_python", "-j", jobs])
        built = glob.glob(os.path.join(build, "python", "geokern", "_geokern*.so"))
        if len(built) != 1:
            raise RuntimeError("the build gave no single _geokern module in " + build)
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built[0], target)


class WithData(build_py):
    def run(self):
        super().run()
        data = os.path.join(self.build_lib, "geokern", "data")
        os.makedirs(data, exist_ok=True)
        for f in os.listdir(os.path.join(ROOT, "data")):
            src = os.path.join(ROOT, "data", f)
            if os.path.isfile(src):
                shutil.copyfile(src, os.path.join(data, f))


setup(ext_modules=[Extension("geokern._geokern", sources=[])],
      cmdclass={"build_ext": CMakeBuild, "build_py": WithData})
