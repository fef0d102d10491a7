#include "mesh/connectivity.h"

#include <algorithm>
#include <vector>

#include "mesh/progress_line.h"

namespace {

// The ids of an edge or face follow from a search, for each slot of element a,
// through the slots of the smaller elements that share a vertex with a, in
// the order in which they are met; the first equal record wins. Only an element
// that repeats a vertex id can make two records equal, so the search is needed
// only where two equal records exist. Everywhere else the one equal record is
// found through chains of the records created so far, each chain holding the
// records whose smallest vertex id is the same.
struct RecordChains {
  std::vector<int32_t> headByVertex;  // newest record per smallest vertex id
  std::vector<int32_t> next;          // older record of the same chain, by record id

  explicit RecordChains(size_t vertexCount) : headByVertex(vertexCount, NoId) {}

  void Add(int32_t recordId, int32_t smallestVertexId) {
    next.push_back(headByVertex[static_cast<size_t>(smallestVertexId)]);
    headByVertex[static_cast<size_t>(smallestVertexId)] = recordId;
  }
};

struct MatchResult {
  int32_t first = NoId;
  int count = 0;
};

// The records equal to the candidate among those created before recordLimit.
// Chains run from newest to oldest, so the records of the current element,
// which it never matches, stand at their front.
template <typename Records, typename Record, typename Equals>
MatchResult FindEqualRecords(const RecordChains& chains, const Records& records, int32_t smallestVertexId,
                             int32_t recordLimit, const Record& candidate, Equals equals) {
  MatchResult result;
  for (int32_t id = chains.headByVertex[static_cast<size_t>(smallestVertexId)]; id != NoId;
       id = chains.next[static_cast<size_t>(id)]) {
    if (id >= recordLimit || !equals(records[static_cast<size_t>(id)], candidate)) continue;
    result.first = id;
    ++result.count;
  }
  return result;
}

// Smaller elements that share a vertex with the element, in order of discovery.
void CollectNeighbours(const HexMesh& mesh, int32_t elementId, std::vector<int32_t>& neighbours) {
  neighbours.clear();
  for (int32_t vertexId : mesh.elements[static_cast<size_t>(elementId)].vertexIds) {
    for (int32_t other : mesh.vertices[static_cast<size_t>(vertexId)].elementsAround) {
      if (other < elementId && std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end())
        neighbours.push_back(other);
    }
  }
}

// The first record equal to the candidate in the neighbours' slots, in slot order.
template <typename Records, typename Record, typename Equals, size_t SlotCount>
int32_t SearchNeighbourSlots(const HexMesh& mesh, const std::vector<int32_t>& neighbours,
                             std::array<int32_t, SlotCount> HexElement::*slots, const Records& records,
                             const Record& candidate, Equals equals) {
  for (int32_t neighbour : neighbours) {
    for (int32_t id : mesh.elements[static_cast<size_t>(neighbour)].*slots)
      if (equals(records[static_cast<size_t>(id)], candidate)) return id;
  }
  return NoId;
}

class ElementPass {
 public:
  explicit ElementPass(HexMesh& mesh) : mesh_(mesh), edgeChains_(mesh.vertices.size()), faceChains_(mesh.vertices.size()) {}

  void Run() {
    for (int32_t a = 0; a < static_cast<int32_t>(mesh_.elements.size()); ++a) ConnectElement(a);
  }

 private:
  void ConnectElement(int32_t a) {
    HexElement& element = mesh_.elements[static_cast<size_t>(a)];
    const auto edgeLimit = static_cast<int32_t>(mesh_.edges.size());
    const auto faceLimit = static_cast<int32_t>(mesh_.faces.size());
    neighboursKnown_ = false;

    for (int k = 0; k < 12; ++k) {
      MeshEdge candidate;
      candidate.vertexIds = {element.vertexIds[HexEdgeTable[k][0]], element.vertexIds[HexEdgeTable[k][1]]};
      const int32_t smallest = std::min(candidate.vertexIds[0], candidate.vertexIds[1]);
      MatchResult match = FindEqualRecords(edgeChains_, mesh_.edges, smallest, edgeLimit, candidate, MeshEdgeEquals);
      int32_t id = match.first;
      if (match.count > 1) id = SearchNeighbourSlots(mesh_, Neighbours(a), &HexElement::edgeIds, mesh_.edges, candidate, MeshEdgeEquals);
      if (id == NoId) {
        id = static_cast<int32_t>(mesh_.edges.size());
        mesh_.edges.push_back(std::move(candidate));
        edgeChains_.Add(id, smallest);
      }
      element.edgeIds[static_cast<size_t>(k)] = id;
    }

    for (int f = 0; f < 6; ++f) {
      MeshFace candidate;
      for (int i = 0; i < 4; ++i) {
        candidate.vertexIds[static_cast<size_t>(i)] = element.vertexIds[HexFaceVertexTable[f][i]];
        candidate.edgeIds[static_cast<size_t>(i)] = element.edgeIds[HexFaceEdgeTable[f][i]];
      }
      const int32_t smallest = *std::min_element(candidate.vertexIds.begin(), candidate.vertexIds.end());
      MatchResult match = FindEqualRecords(faceChains_, mesh_.faces, smallest, faceLimit, candidate, MeshFaceEquals);
      int32_t id = match.first;
      if (match.count > 1) id = SearchNeighbourSlots(mesh_, Neighbours(a), &HexElement::faceIds, mesh_.faces, candidate, MeshFaceEquals);
      if (id == NoId) {
        id = static_cast<int32_t>(mesh_.faces.size());
        mesh_.faces.push_back(std::move(candidate));
        faceChains_.Add(id, smallest);
      }
      element.faceIds[static_cast<size_t>(f)] = id;
    }
  }

  const std::vector<int32_t>& Neighbours(int32_t a) {
    if (!neighboursKnown_) CollectNeighbours(mesh_, a, neighbours_);
    neighboursKnown_ = true;
    return neighbours_;
  }

  HexMesh& mesh_;
  RecordChains edgeChains_;
  RecordChains faceChains_;
  std::vector<int32_t> neighbours_;
  bool neighboursKnown_ = false;
};

}  // namespace

void BuildInitialEdges(HexMesh& mesh) {
  PrintProgressLine("Inside of the function ----> BuildInitialEdges");
  mesh.edges.clear();
  mesh.faces.clear();
  // Upper bounds; pages never written are never made resident, and the
  // arrays then never move while they grow.
  mesh.edges.reserve(12 * mesh.elements.size());
  mesh.faces.reserve(6 * mesh.elements.size());

  for (int32_t a = 0; a < static_cast<int32_t>(mesh.elements.size()); ++a)
    for (int32_t vertexId : mesh.elements[static_cast<size_t>(a)].vertexIds)
      mesh.vertices[static_cast<size_t>(vertexId)].elementsAround.push_back(a);

  ElementPass(mesh).Run();

  for (int32_t a = 0; a < static_cast<int32_t>(mesh.elements.size()); ++a) {
    const HexElement& element = mesh.elements[static_cast<size_t>(a)];
    for (int32_t edgeId : element.edgeIds) mesh.edges[static_cast<size_t>(edgeId)].elementsAround.push_back(a);
    for (int32_t faceId : element.faceIds) mesh.faces[static_cast<size_t>(faceId)].elementsAround.push_back(a);
  }
  for (int32_t f = 0; f < static_cast<int32_t>(mesh.faces.size()); ++f) {
    const MeshFace& face = mesh.faces[static_cast<size_t>(f)];
    for (int i = 0; i < 4; ++i) {
      mesh.vertices[static_cast<size_t>(face.vertexIds[static_cast<size_t>(i)])].facesAround.push_back(f);
      mesh.edges[static_cast<size_t>(face.edgeIds[static_cast<size_t>(i)])].facesAround.push_back(f);
    }
  }
  for (int32_t e = 0; e < static_cast<int32_t>(mesh.edges.size()); ++e)
    for (int32_t vertexId : mesh.edges[static_cast<size_t>(e)].vertexIds)
      mesh.vertices[static_cast<size_t>(vertexId)].edgesAround.push_back(e);
}

void InitialConnect(HexMesh& mesh) {
  PrintProgressLine("Inside of the function ----> InitialConnect");
  mesh.edges.clear();
  mesh.faces.clear();
  BuildInitialEdges(mesh);
  PrintProgressLine("Done with the function ----> BuildInitialEdges");
  for (MeshFace& face : mesh.faces) {
    if (face.elementsAround.size() != 1) continue;
    face.boundaryMark = BoundaryMark::Boundary;
    for (int32_t vertexId : face.vertexIds) mesh.vertices[static_cast<size_t>(vertexId)].boundaryMark = BoundaryMark::Boundary;
    for (int32_t edgeId : face.edgeIds) mesh.edges[static_cast<size_t>(edgeId)].boundaryMark = BoundaryMark::Boundary;
  }
}
