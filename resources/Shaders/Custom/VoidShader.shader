{
  "renderQueue": 2000,
  "properties": {}
}
