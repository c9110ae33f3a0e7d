#!/usr/bin/env bash
# Makes the committed fixtures of the translator tests with GDAL and PROJ (run once; the tests
# read the committed files and need neither tool). Made with GDAL 3.6.2 (ogr2ogr, Debian
# gdal-bin 3.6.2+dfsg-1) and PROJ 9.1.1 (projinfo, Debian proj-bin 9.1.1-1).
#
#   shp/<kind>.{shp,shx,dbf,prj}  small data sets of every shape type, ETRS89 / UTM 32N
#                                 (EPSG:25832), written by ogr2ogr from the WKT texts below;
#                                 geo_point: ETRS89 geographic degrees (EPSG:4258)
#   shp/gdal33_<kind>.shp         the same data set as ogr2ogr transforms it to ETRS89 / UTM 33N
#                                 (-s_srs EPSG:25832 -t_srs EPSG:25833): the reference of the
#                                 vertex coordinates; gdal32_geo_point.shp likewise into UTM 32N
#   prj/esri_<code>.prj           the .prj ogr2ogr writes for EPSG:<code> (ESRI form)
#   prj/ogc_<code>.prj            projinfo -o WKT1_GDAL EPSG:<code> (OGC form, multi-line)
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p shp prj
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

shape() {  # name SHPT srs rows...
  local name=$1 shpt=$2 srs=$3
  shift 3
  { echo 'id,name,WKT'; printf '%s\n' "$@"; } >"$tmp/$name.csv"
  rm -f shp/"$name".*
  ogr2ogr -q -f "ESRI Shapefile" shp/"$name".shp "$tmp/$name.csv" -oo GEOM_POSSIBLE_NAMES=WKT \
    -oo KEEP_GEOM_COLUMNS=NO -a_srs "$srs" -lco SHPT="$shpt"
}
U32=EPSG:25832
shape point POINT $U32 '1,a,"POINT (720000.5 6175000.25)"' '2,b,"POINT (490000 6200000)"' '3,nothing,'
shape pointz POINTZ $U32 '1,a,"POINT Z (720000.5 6175000.25 12.5)"' '2,b,"POINT Z (490000 6200000 40)"'
shape pointm POINTM $U32 '1,a,"POINT M (720000.5 6175000.25 7)"' '2,b,"POINT M (490000 6200000 9)"'
shape line ARC $U32 '1,a,"LINESTRING (720000 6175000,720100 6175050,720250 6175200)"' \
  '2,b,"MULTILINESTRING ((700000 6200000,700500 6200500),(701000 6201000,701200 6201300,701500 6201350))"' \
  '3,nothing,'
shape linez ARCZ $U32 '1,a,"LINESTRING Z (720000 6175000 1,720100 6175050 2,720250 6175200 3)"' \
  '2,b,"MULTILINESTRING Z ((700000 6200000 10,700500 6200500 11),(701000 6201000 12,701200 6201300 13))"'
shape linem ARCM $U32 '1,a,"LINESTRING M (720000 6175000 0,720100 6175050 1.5,720250 6175200 3)"'
shape polygon POLYGON $U32 \
  '1,a,"POLYGON ((720000 6175000,720000 6176000,721000 6176000,721000 6175000,720000 6175000),(720200 6175200,720800 6175200,720800 6175800,720200 6175800,720200 6175200))"' \
  '2,b,"POLYGON ((600000 6100000,600000 6100500,600500 6100000,600000 6100000))"'
shape polygonz POLYGONZ $U32 \
  '1,a,"POLYGON Z ((720000 6175000 5,720000 6176000 6,721000 6176000 7,721000 6175000 8,720000 6175000 5))"'
shape polygonm POLYGONM $U32 \
  '1,a,"POLYGON M ((720000 6175000 1,720000 6176000 2,721000 6176000 3,721000 6175000 4,720000 6175000 1))"'
shape multipoint MULTIPOINT $U32 '1,a,"MULTIPOINT ((720000 6175000),(721000 6176000),(715000 6180000))"'
shape multipointz MULTIPOINTZ $U32 '1,a,"MULTIPOINT Z ((720000 6175000 1),(721000 6176000 2))"'
shape multipointm MULTIPOINTM $U32 '1,a,"MULTIPOINT M ((720000 6175000 1),(721000 6176000 2))"'
shape multipatch MULTIPATCH $U32 \
  '1,a,"TIN Z (((720000 6175000 1,720100 6175000 2,720000 6175100 3,720000 6175000 1)),((720100 6175000 2,720100 6175100 4,720000 6175100 3,720100 6175000 2)))"'
shape geo_point POINT EPSG:4258 '1,cph,"POINT (12.5683 55.6761)"' '2,aarhus,"POINT (10.2039 56.1629)"' \
  '3,skagen,"POINT (10.5833 57.7209)"'

for f in shp/*.shp; do
  name=$(basename "$f" .shp)
  case $name in gdal*) continue ;; esac
  if [ "$name" = geo_point ]; then ref=gdal32_$name; to=EPSG:25832; else ref=gdal33_$name; to=EPSG:25833; fi
  rm -f "$tmp/$ref".*
  ogr2ogr -q -f "ESRI Shapefile" "$tmp/$ref.shp" "$f" -t_srs "$to"
  cp "$tmp/$ref.shp" shp/
done

for code in 25832 25833 32632 32733 23032 4258 4326 2196 2197 2198 4093 4095 3035 3034 3057 3184 \
  7416 4097 5799; do
  rm -f "$tmp"/p.*
  printf 'id,WKT\n1,"POINT (0 0)"\n' >"$tmp/p.csv"
  ogr2ogr -q -f "ESRI Shapefile" "$tmp/p.shp" "$tmp/p.csv" -oo GEOM_POSSIBLE_NAMES=WKT -a_srs EPSG:$code
  cp "$tmp/p.prj" prj/esri_$code.prj
done
for code in 25832 4258 7416 3034 2196; do projinfo -q -o WKT1_GDAL EPSG:$code >prj/ogc_$code.prj; done
