// Inline elementary functions for the per-point engine paths (projections, geographic <->
// cartesian). The C library's versions are accurate but out of line; these let the compiler
// schedule them with the surrounding arithmetic.
//
// Accuracy: within 1.5 ulp of the true value on the ranges the engine uses (each function says
// which), measured in tests/engine/fastmath_test.cpp against the 64-bit-mantissa long double
// functions. Outside those ranges, and for infinities and NaN, they hand over to <cmath>, so the
// special values follow the C library. Results are bit-for-bit reproducible for a given build:
// no long double, no global state, no dependence on errno or the rounding mode beyond
// round-to-nearest.
//
// The double-double tables (hi + lo, |lo| <= ulp(hi)/2) were rounded from 300-bit evaluations
// (atan(k/32) with its complements, 2^(j/32), log of the cell centres 1 + (i + 1/2)/128);
// the tests check them against the long double functions.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace gk::fm {

namespace detail {

struct dd {
  double hi, lo;
};
struct log_entry {
  double invc;    // 1/c rounded
  double hi, lo;  // log(c)
};

inline constexpr dd atan_0p[33] = {
        {0x0.0p+0, 0x0.0p+0},
        {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},
        {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
        {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},
        {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
        {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},
        {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
        {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},
        {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
        {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},
        {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
        {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},
        {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
        {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},
        {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
        {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56},
        {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
        {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},
        {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56},
        {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},
        {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
        {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},
        {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
        {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56},
        {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
        {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},
        {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
        {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},
        {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
        {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55},
        {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
        {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},
        {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
inline constexpr dd atan_pi2m[33] = {
        {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54},
        {0x1.8a205fd558740p+0, -0x1.30228c09a91b4p-54},
        {0x1.82250768ac529p+0, -0x1.e78c96d05afcbp-58},
        {0x1.7a319d1e3fe07p+0, 0x1.775dc87d51fe0p-54},
        {0x1.7249faa996a21p+0, 0x1.a8cc1e7480c68p-54},
        {0x1.6a71d772b60cbp+0, -0x1.11d212e88c8fdp-54},
        {0x1.62acbeaca61b8p+0, 0x1.c6ac9f134fa91p-60},
        {0x1.5afe069f1e104p+0, 0x1.8330116e9a3b9p-58},
        {0x1.5368c951e9cfdp+0, -0x1.96f47948a99f1p-54},
        {0x1.4befdeb8130bap+0, 0x1.e89234905f110p-55},
        {0x1.4495d86823225p+0, 0x1.4d29adbab2a62p-54},
        {0x1.3d5cfedefb9c6p+0, -0x1.81e1a79b537d2p-55},
        {0x1.3647503caf55cp+0, 0x1.17e21d9a42c9ap-55},
        {0x1.2f56805f1a64fp+0, -0x1.4d472d7231f8dp-56},
        {0x1.288bfa3512419p+0, 0x1.8e684e7a2281bp-56},
        {0x1.21e8e21f07a9cp+0, 0x1.8d699cf392f14p-54},
        {0x1.1b6e192ebbe44p+0, 0x1.b1b466a88828ep-54},
        {0x1.151c4116f2812p+0, 0x1.4ed588e9b614bp-54},
        {0x1.0ef3c09d694b0p+0, 0x1.8fcf88aed2e80p-54},
        {0x1.08f4c864643c4p+0, -0x1.a5bfdbd9f2a2cp-55},
        {0x1.031f57e54adbep+0, 0x1.338b4259c0270p-54},
        {0x1.fae684f57cc00p-1, -0x1.46479c173e7afp-55},
        {0x1.efe068bba2275p-1, 0x1.24a3b2e61a70bp-55},
        {0x1.e52b6efe9c33cp-1, 0x1.3e486c1959596p-55},
        {0x1.dac670561bb4fp-1, 0x1.a2b7f222f65e2p-55},
        {0x1.d0b012cff5412p-1, -0x1.5f07ddbf9ebccp-56},
        {0x1.c6e6d2171bf18p-1, 0x1.f4ba8d3373e1bp-55},
        {0x1.bd6906f6479aap-1, -0x1.13e7ba3e2ea15p-55},
        {0x1.b434ee31013fdp-1, -0x1.0520d0701d877p-55},
        {0x1.ab48aeb2b28d2p-1, 0x1.e8b57b951019bp-56},
        {0x1.a2a25f172cfe4p-1, -0x1.d700509dad6cep-56},
        {0x1.9a400a9306839p-1, -0x1.d6064eeff375dp-57},
        {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
inline constexpr dd atan_pi2p[33] = {
        {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54},
        {0x1.9a1f0ab32d2f1p+0, -0x1.36315b2796c7cp-55},
        {0x1.a21a631fd9508p+0, -0x1.acc270306ecf6p-54},
        {0x1.aa0dcd6a45c29p+0, 0x1.7acdfbca7305bp-55},
        {0x1.b1f56fdeef00fp+0, 0x1.17f14fdc1574cp-55},
        {0x1.b9cd9315cf966p+0, -0x1.72d24d69cfdebp-55},
        {0x1.c192abdbdf879p+0, -0x1.d255ec19c1bddp-54},
        {0x1.c94163e96792dp+0, -0x1.e36e3ab45e22ep-54},
        {0x1.d0d6a1369bd34p+0, -0x1.a23602a65700cp-57},
        {0x1.d84f8bd072976p+0, 0x1.407bac1a5bf86p-54},
        {0x1.dfa992206280bp+0, 0x1.cf36314fb1b58p-55},
        {0x1.e6e26ba98a06bp+0, -0x1.0a4a65cfcac09p-54},
        {0x1.edf81a4bd64d4p+0, 0x1.a8d3b7956a1c1p-54},
        {0x1.f4e8ea296b3e2p+0, -0x1.77e96e40e800fp-54},
        {0x1.fbb3705373617p+0, 0x1.d12ab2c402e07p-54},
        {0x1.012b4434befcap+1, 0x1.4eb652ddf11f4p-55},
        {0x1.0468a8ace4df6p+1, 0x1.0620bf7406affp-55},
        {0x1.079194b8c990fp+1, 0x1.cbde7af1aad85p-55},
        {0x1.0aa5d4f58e2c0p+1, 0x1.49ea7b677131bp-55},
        {0x1.0da5511210b36p+1, 0x1.83d25a27c2692p-53},
        {0x1.109009519d639p+1, 0x1.01398408cb59ep-54},
        {0x1.13661406e3a18p+1, 0x1.6bf44a37155f3p-53},
        {0x1.16279b155a47bp+1, -0x1.76344c4206ddfp-56},
        {0x1.18d4d9849bc49p+1, 0x1.95a09055ded43p-54},
        {0x1.1b6e192ebbe44p+1, 0x1.b1b466a88828ep-53},
        {0x1.1df3b09045814p+1, -0x1.7379422d8ccffp-54},
        {0x1.206600be7bd52p+1, 0x1.3a677fc8d1900p-54},
        {0x1.22c57386b0eaep+1, -0x1.41475c7e5d2e8p-54},
        {0x1.251279b802819p+1, 0x1.6eaa5d3534893p-55},
        {0x1.274d8997962e4p+1, -0x1.22b44c415c42cp-53},
        {0x1.29771d7e7791fp+1, 0x1.55426d44fb6e1p-53},
        {0x1.2b8fb29f8130ap+1, 0x1.be16410227be5p-56},
        {0x1.2d97c7f3321d2p+1, 0x1.a79394c9e8a0ap-54},
};
inline constexpr dd atan_pim[33] = {
        {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53},
        {0x1.8e200a8ccda2cp+1, -0x1.5c028d8635ad9p-58},
        {0x1.8a225e5677921p+1, -0x1.820b331ddff7bp-53},
        {0x1.8628a93141590p+1, -0x1.6e3fd45168419p-54},
        {0x1.8234d7f6ecb9dp+1, -0x1.3cd17e5a39792p-54},
        {0x1.7e48c65b7c6f2p+1, -0x1.fbb7d7dba367bp-53},
        {0x1.7a6639f874768p+1, 0x1.217d15ad92ff1p-54},
        {0x1.768eddf1b070ep+1, 0x1.329564482f642p-54},
        {0x1.72c43f4b1650ap+1, 0x1.c1b6f4f44e10bp-53},
        {0x1.6f07c9fe2aee9p+1, 0x1.0755bebcbaa47p-53},
        {0x1.6b5ac6d632f9fp+1, -0x1.9873ef1407997p-54},
        {0x1.67be5a119f36fp+1, 0x1.65c63d8e70078p-56},
        {0x1.643382c07913ap+1, 0x1.a65371fe67254p-54},
        {0x1.60bb1ad1ae9b4p+1, -0x1.9c77b415a35eep-53},
        {0x1.5d55d7bcaa899p+1, -0x1.4101c49818cf9p-53},
        {0x1.5a044bb1a53dap+1, 0x1.53e600126c58dp-53},
        {0x1.56c6e7397f5aep+1, 0x1.660b64ece6f4bp-53},
        {0x1.539dfb2d9aa95p+1, 0x1.349bf60d7dea9p-53},
        {0x1.5089baf0d60e4p+1, 0x1.5518f5f00c544p-53},
        {0x1.4d8a3ed45386ep+1, 0x1.1e09d51131bc4p-56},
        {0x1.4a9f8694c6d6bp+1, 0x1.26f6d2c582f3bp-53},
        {0x1.47c97bdf8098cp+1, 0x1.dcfa54969a0bep-56},
        {0x1.4507f4d109f29p+1, 0x1.d65a1e52297c6p-53},
        {0x1.425ab661c875bp+1, 0x1.b986993df26d2p-54},
        {0x1.3fc176b7a8560p+1, -0x1.441a3bd3f1083p-58},
        {0x1.3d3bdf561eb91p+1, -0x1.9eafca1f50f76p-53},
        {0x1.3ac98f27e8652p+1, 0x1.0a5fd4e57fd8ap-53},
        {0x1.386a1c5fb34f7p+1, -0x1.b7c8bcf6e8c82p-53},
        {0x1.361d162e61b8bp+1, 0x1.4be8fd7c9b7e6p-53},
        {0x1.33e2064ece0c1p+1, -0x1.35b81ef4bb1c9p-53},
        {0x1.31b87267eca85p+1, 0x1.49449e13b4ca7p-55},
        {0x1.2f9fdd46e309ap+1, 0x1.6fd0cca9a3a8ep-53},
        {0x1.2d97c7f3321d2p+1, 0x1.a79394c9e8a0ap-54},
};
inline constexpr dd exp2_32[32] = {
        {0x1.0000000000000p+0, 0x0.0p+0},
        {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
        {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
        {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
        {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
        {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
        {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
        {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
        {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
        {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
        {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
        {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
        {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
        {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
        {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
        {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
        {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
        {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
        {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
        {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
        {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
        {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
        {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
        {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
        {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
        {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
        {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
        {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
        {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
        {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
        {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
        {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
};
inline constexpr log_entry log_tab[128] = {
        {0x1.fe01fe01fe020p-1, 0x1.ff00aa2b10bc0p-9, 0x1.2821ad5a6d353p-63},
        {0x1.fa11caa01fa12p-1, 0x1.7dc475f810a77p-7, -0x1.16d7687d3df21p-62},
        {0x1.f6310aca0dbb5p-1, 0x1.3cea44346a575p-6, -0x1.0cb5a902b3a1cp-62},
        {0x1.f25f644230ab5p-1, 0x1.b9fc027af9198p-6, -0x1.0ae69229dc868p-64},
        {0x1.ee9c7f8458e02p-1, 0x1.1b0d98923d980p-5, -0x1.e9ae889bac481p-60},
        {0x1.eae807aba01ebp-1, 0x1.58a5bafc8e4d5p-5, -0x1.ce55c2b4e2b72p-59},
        {0x1.e741aa59750e4p-1, 0x1.95c830ec8e3ebp-5, 0x1.f5a0e80520bf2p-59},
        {0x1.e3a9179dc1a73p-1, 0x1.d276b8adb0b52p-5, 0x1.1e3c53257fd47p-61},
        {0x1.e01e01e01e01ep-1, 0x1.075983598e471p-4, 0x1.80da5333c45b8p-59},
        {0x1.dca01dca01dcap-1, 0x1.253f62f0a1417p-4, -0x1.c125963fc4cfdp-62},
        {0x1.d92f2231e7f8ap-1, 0x1.42edcbea646f0p-4, 0x1.ddd4f935996c9p-59},
        {0x1.d5cac807572b2p-1, 0x1.60658a93750c4p-4, -0x1.388458ec21b6ap-58},
        {0x1.d272ca3fc5b1ap-1, 0x1.7da766d7b12cdp-4, -0x1.eeedfcdd94131p-58},
        {0x1.cf26e5c44bfc6p-1, 0x1.9ab42462033adp-4, -0x1.2099e1c184e8ep-59},
        {0x1.cbe6d9601cbe7p-1, 0x1.b78c82bb0eda1p-4, 0x1.0878cf0327e21p-61},
        {0x1.c8b265afb8a42p-1, 0x1.d4313d66cb35dp-4, 0x1.790dd951d90fap-58},
        {0x1.c5894d10d4986p-1, 0x1.f0a30c01162a6p-4, 0x1.85f325c5bbacdp-58},
        {0x1.c26b5392ea01cp-1, 0x1.0671512ca596ep-3, 0x1.50c647eb86499p-58},
        {0x1.bf583ee868d8bp-1, 0x1.14785846742acp-3, 0x1.a28813e3a7f07p-57},
        {0x1.bc4fd65883e7bp-1, 0x1.2266f190a5acbp-3, 0x1.f547bf1809e88p-57},
        {0x1.b951e2b18ff23p-1, 0x1.303d718e47fd3p-3, -0x1.6b9c7d96091fap-63},
        {0x1.b65e2e3beee05p-1, 0x1.3dfc2b0ecc62ap-3, -0x1.ab3a8e7d81017p-58},
        {0x1.b37484ad806cep-1, 0x1.4ba36f39a55e5p-3, 0x1.68981bcc36756p-57},
        {0x1.b094b31d922a4p-1, 0x1.59338d9982086p-3, -0x1.65d22aa8ad7cfp-58},
        {0x1.adbe87f94905ep-1, 0x1.66acd4272ad51p-3, -0x1.0900e4e1ea8b2p-58},
        {0x1.aaf1d2f87ebfdp-1, 0x1.740f8f54037a5p-3, -0x1.b264062a84cdbp-58},
        {0x1.a82e65130e159p-1, 0x1.815c0a14357ebp-3, -0x1.4be48073a0564p-58},
        {0x1.a574107688a4ap-1, 0x1.8e928de886d41p-3, -0x1.569d851a56770p-57},
        {0x1.a2c2a87c51ca0p-1, 0x1.9bb362e7dfb83p-3, 0x1.575e31f003e0cp-57},
        {0x1.a01a01a01a01ap-1, 0x1.a8becfc882f19p-3, -0x1.e8c37918c39ebp-58},
        {0x1.9d79f176b682dp-1, 0x1.b5b519e8fb5a4p-3, 0x1.ba27fdc19e1a0p-57},
        {0x1.9ae24ea5510dap-1, 0x1.c2968558c18c1p-3, -0x1.73dee38a3fb6bp-57},
        {0x1.9852f0d8ec0ffp-1, 0x1.cf6354e09c5dcp-3, 0x1.239a07d55b695p-57},
        {0x1.95cbb0be377aep-1, 0x1.dc1bca0abec7dp-3, 0x1.834c51998b6fcp-57},
        {0x1.934c67f9b2ce6p-1, 0x1.e8c0252aa5a60p-3, -0x1.6e03a39bfc89bp-59},
        {0x1.90d4f120190d5p-1, 0x1.f550a564b7b37p-3, 0x1.c5f6dfd018c37p-61},
        {0x1.8e6527af1373fp-1, 0x1.00e6c45ad501dp-2, -0x1.cb9568ff6feadp-57},
        {0x1.8bfce8062ff3ap-1, 0x1.071b85fcd590dp-2, 0x1.d1707f97bde80p-58},
        {0x1.899c0f601899cp-1, 0x1.0d46b579ab74bp-2, 0x1.03ec81c3cbd92p-57},
        {0x1.87427bcc092b9p-1, 0x1.136870293a8b0p-2, 0x1.7b66298edd24ap-56},
        {0x1.84f00c2780614p-1, 0x1.1980d2dd4236fp-2, 0x1.9d3d1b0e4d147p-56},
        {0x1.82a4a0182a4a0p-1, 0x1.1f8ff9e48a2f3p-2, -0x1.c9fdf9a0c4b07p-56},
        {0x1.8060180601806p-1, 0x1.2596010df763ap-2, -0x1.0f76c57075e9ep-58},
        {0x1.7e225515a4f1dp-1, 0x1.2b9303ab89d25p-2, -0x1.896b5fd852ad4p-56},
        {0x1.7beb3922e017cp-1, 0x1.31871c9544185p-2, -0x1.51acc4c09b379p-60},
        {0x1.79baa6bb6398bp-1, 0x1.3772662bfd85bp-2, -0x1.b5629d8117de7p-59},
        {0x1.77908119ac60dp-1, 0x1.3d54fa5c1f710p-2, -0x1.e3265c6a1c98dp-56},
        {0x1.756cac201756dp-1, 0x1.432ef2a04e814p-2, -0x1.29931715ac903p-56},
        {0x1.734f0c541fe8dp-1, 0x1.49006804009d1p-2, -0x1.9ffc341f177dcp-57},
        {0x1.713786d9c7c09p-1, 0x1.4ec973260026ap-2, -0x1.42a87d977dc5ep-56},
        {0x1.6f26016f26017p-1, 0x1.548a2c3add263p-2, -0x1.819cf7e308ddbp-57},
        {0x1.6d1a62681c861p-1, 0x1.5a42ab0f4cfe2p-2, -0x1.8ebcb7dee9a3dp-56},
        {0x1.6b1490aa31a3dp-1, 0x1.5ff3070a793d4p-2, -0x1.bc60efafc6f6ep-57},
        {0x1.691473a88d0c0p-1, 0x1.659b57303e1f3p-2, -0x1.f893d41c411f1p-56},
        {0x1.6719f3601671ap-1, 0x1.6b3bb2235943ep-2, -0x1.da856ccd987b3p-56},
        {0x1.6524f853b4aa3p-1, 0x1.70d42e2789236p-2, -0x1.52cc811d78d59p-57},
        {0x1.63356b88ac0dep-1, 0x1.7664e1239dbcfp-2, -0x1.f6d5d64f5daf8p-57},
        {0x1.614b36831ae94p-1, 0x1.7bede0a37afc0p-2, -0x1.8783cb9801a5cp-56},
        {0x1.5f66434292dfcp-1, 0x1.816f41da0d496p-2, -0x1.2923ca04b701cp-56},
        {0x1.5d867c3ece2a5p-1, 0x1.86e919a330ba0p-2, 0x1.3f9b16feb7dd8p-59},
        {0x1.5babcc647fa91p-1, 0x1.8c5b7c858b48bp-2, -0x1.e0ab4fdfa0595p-56},
        {0x1.59d61f123ccaap-1, 0x1.91c67eb45a83ep-2, -0x1.e0e0ae234ae11p-56},
        {0x1.5805601580560p-1, 0x1.972a341135158p-2, 0x1.a5c09d24b70d9p-56},
        {0x1.56397ba7c52e2p-1, 0x1.9c86b02dc0863p-2, -0x1.917eeb69dd421p-56},
        {0x1.54725e6bb82fep-1, 0x1.a1dc064d5b995p-2, 0x1.90128698ba0b8p-56},
        {0x1.52aff56a8054bp-1, 0x1.a72a4966bd9eap-2, 0x1.6a76b1a7d87c3p-58},
        {0x1.50f22e111c4c5p-1, 0x1.ac718c258b0e4p-2, 0x1.8163d6f46f714p-59},
        {0x1.4f38f62dd4c9bp-1, 0x1.b1b1e0ebdfc5bp-2, 0x1.a4479608a2c55p-56},
        {0x1.4d843bedc2c4cp-1, 0x1.b6eb59d3cf35ep-2, -0x1.8adbccd326a3cp-56},
        {0x1.4bd3edda68fe1p-1, 0x1.bc1e08b0dad0ap-2, 0x1.09e8707055996p-56},
        {0x1.4a27fad76014ap-1, 0x1.c149ff115f027p-2, -0x1.4cbcb90c06305p-56},
        {0x1.4880522014880p-1, 0x1.c66f4e3ff6ff8p-2, -0x1.82947258b688bp-58},
        {0x1.46dce34596066p-1, 0x1.cb8e0744d7acap-2, -0x1.48879a214a2afp-61},
        {0x1.453d9e2c776cap-1, 0x1.d0a63ae721e64p-2, 0x1.2acce112c40f2p-57},
        {0x1.43a2730abee4dp-1, 0x1.d5b7f9ae2c684p-2, -0x1.a7be7f84ac06ap-57},
        {0x1.420b5265e5951p-1, 0x1.dac353e2c5954p-2, 0x1.18734b81a1bf8p-57},
        {0x1.40782d10e6566p-1, 0x1.dfc859906d5b5p-2, 0x1.01e1399f96398p-56},
        {0x1.3ee8f42a5af07p-1, 0x1.e4c71a8687704p-2, 0x1.667923e1f5a8ep-57},
        {0x1.3d5d991aa75c6p-1, 0x1.e9bfa659861f5p-2, 0x1.91bafc7dbe130p-56},
        {0x1.3bd60d9232955p-1, 0x1.eeb20c640ddf4p-2, 0x1.ac371d7c8f7f5p-57},
        {0x1.3a524387ac822p-1, 0x1.f39e5bc811e5cp-2, -0x1.97fc777bb19e5p-57},
        {0x1.38d22d366088ep-1, 0x1.f884a36fe9ec2p-2, 0x1.6315c9e010800p-57},
        {0x1.3755bd1c945eep-1, 0x1.fd64f20f61572p-2, -0x1.adb0ac2cead1bp-57},
        {0x1.35dce5f9f2af8p-1, 0x1.011fab125ff8ap-1, 0x1.810dd40845ddep-57},
        {0x1.34679ace01346p-1, 0x1.0389eefce633bp-1, 0x1.e155c53483748p-56},
        {0x1.32f5ced6a1dfap-1, 0x1.05f14bd26459cp-1, 0x1.535b8ee4f9efep-58},
        {0x1.3187758e9ebb6p-1, 0x1.0855c884b450ep-1, 0x1.705826e49f318p-55},
        {0x1.301c82ac40260p-1, 0x1.0ab76bece14d2p-1, -0x1.fd6c935453f66p-56},
        {0x1.2eb4ea1fed14bp-1, 0x1.0d163ccb9d6b8p-1, -0x1.f7b9a9a8bc30fp-57},
        {0x1.2d50a012d50a0p-1, 0x1.0f7241c9b497dp-1, 0x1.3a8443b9db19dp-55},
        {0x1.2bef98e5a3711p-1, 0x1.11cb81787ccf8p-1, 0x1.02387ab1fcc90p-55},
        {0x1.2a91c92f3c105p-1, 0x1.1422025243d45p-1, -0x1.ad0e24adb489ep-58},
        {0x1.293725bb804a5p-1, 0x1.1675cababa60ep-1, 0x1.ce63eab883717p-60},
        {0x1.27dfa38a1ce4dp-1, 0x1.18c6e0ff5cf06p-1, 0x1.765142c2c671fp-58},
        {0x1.268b37cd60127p-1, 0x1.1b154b57da29fp-1, -0x1.011eb47db6a99p-57},
        {0x1.2539d7e9177b2p-1, 0x1.1d610fe677003p-1, 0x1.09d58d91e58f2p-58},
        {0x1.23eb79717605bp-1, 0x1.1faa34b87094cp-1, 0x1.817b8f7a193b0p-58},
        {0x1.22a0122a0122ap-1, 0x1.21f0bfc65beecp-1, -0x1.e24f0c9187c92p-57},
        {0x1.21579804855e6p-1, 0x1.2434b6f483934p-1, -0x1.debb8cf0f6d11p-57},
        {0x1.2012012012012p-1, 0x1.26762013430e0p-1, -0x1.96a95781c6727p-56},
        {0x1.1ecf43c7fb84cp-1, 0x1.28b500df60783p-1, -0x1.43f60605aaab3p-55},
        {0x1.1d8f5672e4abdp-1, 0x1.2af15f02640adp-1, 0x1.cb064524aceb0p-57},
        {0x1.1c522fc1ce059p-1, 0x1.2d2b4012edc9ep-1, -0x1.51162c99b1cabp-55},
        {0x1.1b17c67f2bae3p-1, 0x1.2f62a99509546p-1, 0x1.6c686739ffd99p-56},
        {0x1.19e0119e0119ep-1, 0x1.3197a0fa7fe6ap-1, 0x1.d6348fb97128fp-57},
        {0x1.18ab083902bdbp-1, 0x1.33ca2ba328995p-1, -0x1.bf28b3205ede1p-56},
        {0x1.1778a191bd684p-1, 0x1.35fa4edd36ea0p-1, 0x1.27d4680964362p-60},
        {0x1.1648d50fc3201p-1, 0x1.38280fe58797fp-1, -0x1.015bd362a6e5dp-55},
        {0x1.151b9a3fdd5c9p-1, 0x1.3a5373e7ebdfap-1, -0x1.cd8f775b8f76ep-55},
        {0x1.13f0e8d344724p-1, 0x1.3c7c7fff73206p-1, -0x1.be80db7025bedp-56},
        {0x1.12c8b89edc0acp-1, 0x1.3ea33936b2f5cp-1, -0x1.f099168a1360bp-55},
        {0x1.11a3019a74826p-1, 0x1.40c7a4880dce9p-1, 0x1.14f22de7fc9e1p-56},
        {0x1.107fbbe011080p-1, 0x1.42e9c6ddf80bfp-1, 0x1.657dc7a65061dp-56},
        {0x1.0f5edfab325a2p-1, 0x1.4509a5133bb0ap-1, 0x1.40fe2852d7b5ap-55},
        {0x1.0e40655826011p-1, 0x1.472743f33aaadp-1, 0x1.8d6cf012a2948p-56},
        {0x1.0d24456359e3ap-1, 0x1.4942a83a2fc07p-1, 0x1.ed0c544652b5ap-55},
        {0x1.0c0a7868b4171p-1, 0x1.4b5bd6956e274p-1, -0x1.c87a06beea773p-55},
        {0x1.0af2f722eecb5p-1, 0x1.4d72d3a39fd00p-1, 0x1.1cd4d414e008dp-55},
        {0x1.09ddba6af8360p-1, 0x1.4f87a3f5026e9p-1, -0x1.e8ca8b1bcea9dp-55},
        {0x1.08cabb37565e2p-1, 0x1.519a4c0ba3446p-1, 0x1.9b32128e4a77fp-55},
        {0x1.07b9f29b8eae2p-1, 0x1.53aad05b99b7dp-1, -0x1.55c8b052e2539p-55},
        {0x1.06ab59c7912fbp-1, 0x1.55b9354b40bcdp-1, 0x1.e4197a357cb37p-56},
        {0x1.059eea0727586p-1, 0x1.57c57f336f191p-1, -0x1.e953a3bc88192p-55},
        {0x1.04949cc1664c5p-1, 0x1.59cfb25fae87ep-1, -0x1.172904559c6b6p-58},
        {0x1.038c6b78247fcp-1, 0x1.5bd7d30e71c73p-1, 0x1.bf8da6db2b45cp-57},
        {0x1.02864fc7729e9p-1, 0x1.5ddde57149923p-1, 0x1.dcfa37d75ef28p-55},
        {0x1.0182436517a37p-1, 0x1.5fe1edad18919p-1, -0x1.ca8b610e18dbfp-55},
        {0x1.0080402010080p-1, 0x1.61e3efda46467p-1, -0x1.a1b727edefae3p-55},
};

// Rounds |v| < 2^51 to the nearest integer: v + kRound - kRound. The low mantissa bits of
// v + kRound hold that integer modulo 2^51 (two's complement), read without a float->int
// conversion that a NaN or huge value would make undefined.
inline constexpr double kRound = 0x1.8p52;
inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline constexpr double kPi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
inline constexpr double kPio2 = 0x1.921fb54442d18p+0, kPio2Lo = 0x1.1a62633145c07p-54;
inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in four pieces; the first three have 33 significant bits, so k * piece is exact for
// |k| < 2^20 (|x| <= 1e5 gives |k| < 2^16).
inline constexpr double kPio2P1 = 0x1.921fb54400000p+0, kPio2P2 = 0x1.0b4611a600000p-34,
                        kPio2P3 = 0x1.3198a2e000000p-69, kPio2P4 = 0x1.b839a252049c1p-104;
// ln2 and ln2/32 with a 32-bit head: e * head exact for |e| < 2^21.
inline constexpr double kLn2Hi = 0x1.62e42fee00000p-1, kLn2Lo = 0x1.a39ef35793c76p-33;
inline constexpr double kLn2o32Hi = 0x1.62e42fee00000p-6, kLn2o32Lo = 0x1.a39ef35793c76p-38;
inline constexpr double k32OverLn2 = 0x1.71547652b82fep+5;

// s + e == a + b exactly.
inline void two_sum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// p + e == a * b exactly (no overflow, no underflow of the tail).
inline void two_prod(double a, double b, double& p, double& e) {
  p = a * b;
#ifdef __FP_FAST_FMA
  e = std::fma(a, b, -p);
#else
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ga = kSplit * a, ah = ga - (ga - a), al = a - ah;
  const double gb = kSplit * b, bh = gb - (gb - b), bl = b - bh;
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
#endif
}

// Taylor coefficients 1/n! (n! is exact in a double up to 18!, so each is correctly rounded).
constexpr double inv_fact(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return 1.0 / f;
}
template <int N>
inline constexpr double kInvFact = inv_fact(N);  // forces compile-time evaluation

// sin(r + rl) and cos(r + rl) for |r| <= pi/4 (a little more is fine), |rl| <= ulp(r).
inline double sin_kernel(double r, double rl) {
  const double z = r * r;
  const double p =
      -kInvFact<3> +
      z * (kInvFact<5> +
           z * (-kInvFact<7> +
                z * (kInvFact<9> +
                     z * (-kInvFact<11> +
                          z * (kInvFact<13> + z * (-kInvFact<15> + z * kInvFact<17>))))));
  return r + ((r * z) * p + rl * (1.0 - 0.5 * z));
}
inline double cos_kernel(double r, double rl) {
  const double z = r * r;
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  const double p =
      kInvFact<4> +
      z * (-kInvFact<6> +
           z * (kInvFact<8> +
                z * (-kInvFact<10> +
                     z * (kInvFact<12> +
                          z * (-kInvFact<14> + z * (kInvFact<16> - z * kInvFact<18>))))));
  // (1 - w) - hz is the rounding error of w, exactly.
  return w + (((1.0 - w) - hz) + ((z * z) * p - r * rl));
}

// atan(u) for |u| <= 1/64 + a little.
inline double atan_small(double u) {
  const double z = u * u;
  return u + (u * z) * (-1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9))));
}
// atan(t) - t for |t| <= 0.11.
inline double atan_direct_tail(double t) {
  const double z = t * t;
  return (t * z) *
         (-1.0 / 3 +
          z * (1.0 / 5 +
               z * (-1.0 / 7 +
                    z * (1.0 / 9 +
                         z * (-1.0 / 11 + z * (1.0 / 13 + z * (-1.0 / 15 + z * (1.0 / 17))))))));
}

// Table cell for a ratio t in [0, 1]: k = round(32 t).
inline int atan_cell(double t) { return static_cast<int>(t * 32.0 + 0.5); }

// tab[k] + sgn * atan(u) with u = (num - c den) / (den + c num), c = k/32: the angle whose
// tangent is num/den, moved by the table's offset. num - c*den is formed exactly: den is split
// in two halves of at most 27 bits, each times c (6 bits) is exact, and num - c*den_hi loses
// nothing because the two are within a factor of two.
inline double atan_table(const dd* tab, double sgn, int k, double num, double den) {
  const double c = k * (1.0 / 32);
  constexpr double kSplit = 134217729.0;
  const double g = kSplit * den, dh = g - (g - den), dl = den - dh;
  const double n = (num - c * dh) - c * dl;
  const double u = n / (den + c * num);
  return tab[k].hi + (tab[k].lo + sgn * atan_small(u));
}

// log(x) as hi + lo (unrounded sum) for normal x > 0.
inline void log_parts(double x, double& hi, double& lo) {
  if (x > 1.0 - 0x1p-5 && x < 1.0 + 0x1p-5) {
    // Near 1 the table's offsets would cancel; x - 1 is exact here.
    const double f = x - 1.0;
    const double q =
        -1.0 / 2 +
        f * (1.0 / 3 +
             f * (-1.0 / 4 +
                  f * (1.0 / 5 +
                       f * (-1.0 / 6 +
                            f * (1.0 / 7 +
                                 f * (-1.0 / 8 + f * (1.0 / 9 + f * (-1.0 / 10 + f * (1.0 / 11)))))))));
    hi = f;
    lo = (f * f) * q;
    return;
  }
  const std::uint64_t b = std::bit_cast<std::uint64_t>(x);
  const int e = static_cast<int>(b >> 52) - 1023;
  const std::uint64_t mant = b & 0x000fffffffffffffULL;
  const std::uint64_t i = mant >> 45;
  const double m = std::bit_cast<double>(mant | 0x3ff0000000000000ULL);
  // Centre of the cell: 1 + (i + 1/2)/128; m - c is exact (same binade, c has 8 bits).
  const double c = std::bit_cast<double>(0x3ff0000000000000ULL | (i << 45) | (1ULL << 44));
  const log_entry& t = log_tab[i];
  const double u = (m - c) * t.invc;
  const double p =
      u + (u * u) * (-1.0 / 2 +
                     u * (1.0 / 3 + u * (-1.0 / 4 + u * (1.0 / 5 + u * (-1.0 / 6 + u * (1.0 / 7))))));
  const double ed = e;
  double s, err;
  two_sum(ed * kLn2Hi, t.hi, s, err);
  hi = s;
  lo = (err + (ed * kLn2Lo + t.lo)) + p;
}

}  // namespace detail

// sin x and cos x. |x| <= 1e5: Cody-Waite reduction by pi/2 (carried as a double-double), then
// Taylor polynomials on |r| <= pi/4. Beyond, and for inf and NaN: std::sin / std::cos.
inline void sincos(double x, double& s, double& c) {
  using namespace detail;
  const double ax = std::fabs(x);
  if (!(ax <= 1e5)) {
    s = std::sin(x);
    c = std::cos(x);
    return;
  }
  if (ax < 0x1p-26) {  // keeps sin(-0) = -0 and sin(tiny) = tiny
    s = x;
    c = 1.0;
    return;
  }
  // No branch on |x| <= pi/4: with k = 0 the reduction returns x unchanged, and a branch
  // taken at random costs more than the few operations it would save.
  const double t = x * kTwoOverPi + kRound;
  const double k = t - kRound;
  const std::uint64_t q = std::bit_cast<std::uint64_t>(t);
  const double a0 = x - k * kPio2P1;  // exact: k*P1 is exact and within a factor 2 of x
  double h1, e1, h2, e2;
  two_sum(a0, -(k * kPio2P2), h1, e1);
  two_sum(h1, -(k * kPio2P3), h2, e2);
  const double lo = (e1 + e2) - k * kPio2P4;
  const double r = h2 + lo;
  const double rl = lo - (r - h2);
  const double sr = sin_kernel(r, rl), cr = cos_kernel(r, rl);
  // Quadrant q: odd swaps sin and cos; the sign bits follow q & 2 and (q + 1) & 2. Selected
  // with masks, as the quadrant of successive points is not predictable.
  const std::uint64_t swap = 0 - (q & 1);
  const std::uint64_t bs = std::bit_cast<std::uint64_t>(sr), bc = std::bit_cast<std::uint64_t>(cr);
  const std::uint64_t d = (bs ^ bc) & swap;
  s = std::bit_cast<double>((bs ^ d) ^ ((q & 2) << 62));
  c = std::bit_cast<double>((bc ^ d) ^ (((q + 1) & 2) << 62));
}

inline double sin(double x) {
  double s, c;
  sincos(x, s, c);
  return s;
}
inline double cos(double x) {
  double s, c;
  sincos(x, s, c);
  return c;
}

// atan x, any x (NaN in, NaN out).
inline double atan(double x) {
  using namespace detail;
  const double ax = std::fabs(x);
  double r;
  if (ax <= 1.0) {
    if (ax < 0x1p-27) return x;
    const int k = atan_cell(ax);
    r = k < 4 ? ax + atan_direct_tail(ax) : atan_table(atan_0p, 1.0, k, ax, 1.0);
  } else if (ax <= 0x1p60) {
    // pi/2 - atan(1/ax); 1/ax only picks the cell, the remainder is formed from 1 and ax.
    r = atan_table(atan_pi2m, -1.0, atan_cell(1.0 / ax), 1.0, ax);
  } else if (ax <= kInf) {
    r = kPio2;
  } else {
    return x + x;  // NaN
  }
  return std::copysign(r, x);
}

// atan2(y, x) with the C library's conventions for signed zeros; inf and NaN go to std::atan2.
inline double atan2(double y, double x) {
  using namespace detail;
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (!(ax < kInf && ay < kInf)) return std::atan2(y, x);
  if (ay == 0.0) return std::signbit(x) ? std::copysign(kPi, y) : y;
  if (ax == 0.0) return std::copysign(kPio2, y);
  // Scaled copies keep the splitting products clear of overflow and their tails clear of
  // underflow; the ratio t is taken from the originals so that a tiny ratio stays exact.
  const double big = ax > ay ? ax : ay;
  const double sc = big > 0x1p500 ? 0x1p-600 : (big < 0x1p-500 ? 0x1p600 : 1.0);
  const double sx = ax * sc, sy = ay * sc;
  const bool neg = std::signbit(x);
  double r;
  if (ay <= ax) {
    const double t = ay / ax;
    const int k = atan_cell(t);
    if (!neg && k < 4) {
      if (t < 0x1p-27) {
        r = t;
      } else {
        // t + tl is ay/ax to twice the precision.
        double p, pe;
        two_prod(t, sx, p, pe);
        const double tl = ((sy - p) - pe) / sx;
        r = t + (tl + atan_direct_tail(t));
      }
    } else {
      r = neg ? atan_table(atan_pim, -1.0, k, sy, sx) : atan_table(atan_0p, 1.0, k, sy, sx);
    }
  } else {
    const int k = atan_cell(ax / ay);
    r = neg ? atan_table(atan_pi2p, 1.0, k, sx, sy) : atan_table(atan_pi2m, -1.0, k, sx, sy);
  }
  return std::copysign(r, y);
}

// e^x. |x| <= 700: x = (32 m + j) ln2/32 + r, e^x = 2^m 2^(j/32) e^r with |r| <= ln2/64.
// Beyond, inf and NaN: std::exp.
inline double exp(double x) {
  using namespace detail;
  if (!(std::fabs(x) <= 700.0)) return std::exp(x);
  const double kd = (x * k32OverLn2 + kRound) - kRound;
  const int k = static_cast<int>(kd);  // |k| <= 32320
  const double r = (x - kd * kLn2o32Hi) - kd * kLn2o32Lo;
  const double p =
      r + (r * r) * (0.5 + r * (kInvFact<3> +
                                r * (kInvFact<4> + r * (kInvFact<5> + r * (kInvFact<6> + r * kInvFact<7>)))));
  const dd& t = exp2_32[k & 31];
  const double m = t.hi + (t.lo + t.hi * p);
  const double scale = std::bit_cast<double>(static_cast<std::uint64_t>((k >> 5) + 1023) << 52);
  return m * scale;
}

// ln x for normal x > 0; x <= 0, subnormal, inf and NaN: std::log.
inline double log(double x) {
  if (!(x >= 0x1p-1022 && x < detail::kInf)) return std::log(x);
  double hi, lo;
  detail::log_parts(x, hi, lo);
  return hi + lo;
}

// asinh x. |x| > 1e150, inf and NaN: std::asinh.
inline double asinh(double x) {
  using namespace detail;
  const double ax = std::fabs(x);
  if (!(ax <= 1e150)) return std::asinh(x);
  if (ax < 0x1p-28) return x;
  double r;
  if (ax <= 0.125) {
    // Odd Taylor series; coefficients (-1)^n (2n-1)!! / ((2n)!! (2n+1)) as exact integer ratios.
    const double z = ax * ax;
    r = ax + (ax * z) *
                 (-1.0 / 6 +
                  z * (3.0 / 40 +
                       z * (-15.0 / 336 +
                            z * (105.0 / 3456 +
                                 z * (-945.0 / 42240 +
                                      z * (10395.0 / 599040 +
                                           z * (-135135.0 / 9676800 + z * (2027025.0 / 175472640))))))));
  } else if (ax < 0x1p28) {
    // log(w), w = ax + sqrt(1 + ax^2) carried as w + wl.
    double q, ql, a, al;
    two_prod(ax, ax, q, ql);
    two_sum(1.0, q, a, al);
    al += ql;
    const double s = std::sqrt(a);
    double ss, ssl;
    two_prod(s, s, ss, ssl);
    const double sl = (((a - ss) - ssl) + al) * (0.5 / s);
    double w, wl;
    two_sum(ax, s, w, wl);
    wl += sl;
    double h, l;
    log_parts(w, h, l);
    r = h + (l + wl / w);
  } else {
    // w = 2 ax (1 + 1/(4 ax^2)); the relative term is below 2^-58 of the result.
    double h, l;
    log_parts(2.0 * ax, h, l);
    r = h + l;
  }
  return std::copysign(r, x);
}

// atanh x for |x| < 1; |x| >= 1 and NaN: std::atanh.
inline double atanh(double x) {
  using namespace detail;
  const double ax = std::fabs(x);
  if (!(ax < 1.0)) return std::atanh(x);
  if (ax < 0x1p-28) return x;
  double r;
  if (ax <= 0.125) {
    const double z = ax * ax;
    r = ax + (ax * z) *
                 (1.0 / 3 +
                  z * (1.0 / 5 +
                       z * (1.0 / 7 +
                            z * (1.0 / 9 +
                                 z * (1.0 / 11 + z * (1.0 / 13 + z * (1.0 / 15 + z * (1.0 / 17))))))));
  } else {
    // 1/2 log(w), w = (1 + ax)/(1 - ax); rel is the relative correction of the rounded quotient.
    double n, nl, d, dl;
    two_sum(1.0, ax, n, nl);
    two_sum(1.0, -ax, d, dl);
    const double w = n / d;
    double p, pl;
    two_prod(w, d, p, pl);
    const double rel = ((((n - p) - pl) + nl) - w * dl) / n;
    double h, l;
    log_parts(w, h, l);
    r = 0.5 * (h + (l + rel));
  }
  return std::copysign(r, x);
}

// sqrt(x^2 + y^2); the caller guarantees that x^2 + y^2 neither overflows nor underflows.
inline double hypot_fast(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace gk::fm
